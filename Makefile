# The two commands of a fresh machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# The Debian packages each kind of work needs: building and running orvcat; the tests (the
# language-server tests drive neovim and emacs with eglot, the lint test vim, strace injects
# system call failures into orvcat, the web pages are loaded in chromium); the package; the
# fuzzers; valgrind.
RUN_PACKAGES := cmake g++ make
TEST_PACKAGES := libgtest-dev libbenchmark-dev man-db libvterm-dev dpkg-dev lintian \
  nlohmann-json3-dev neovim emacs-nox elpa-eglot vim clang-tidy clang-tools clang-format jq strace chromium
PACKAGE_PACKAGES := dpkg-dev
FUZZ_PACKAGES := clang libclang-rt-14-dev nlohmann-json3-dev
VALGRIND_PACKAGES := valgrind

# Installs with apt-get those of the packages $(1) that are not installed yet.
install_missing = missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

.PHONY: run test build configure package naming format-check deps test-deps package-deps fuzz-deps valgrind-deps

deps:
	@$(call install_missing,$(RUN_PACKAGES))

test-deps: deps
	@$(call install_missing,$(TEST_PACKAGES))

package-deps: deps
	@$(call install_missing,$(PACKAGE_PACKAGES))

fuzz-deps: deps
	@$(call install_missing,$(FUZZ_PACKAGES))

valgrind-deps:
	@$(call install_missing,$(VALGRIND_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVCAT_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds the programs (orvcat, orvcat-view, orvcat-dump, orvcat-lint; not the tests) and runs
# orvcat on a fresh copy of examples/HELP.TXT in $(BUILD)/example, where the catalog stays. On a terminal the program asks for the name
# itself; without one the name is piped in. A terminal smaller than 80 x 25 is said and fails;
# the program's own ends after a message are no make error (tools/run_example.sh).
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvcat orvcat-view orvcat-dump orvcat-lint
	@tools/run_example.sh "$(abspath $(BUILD))/orvcat" examples "$(abspath $(BUILD))/example"

# The Debian package, from a Release tree of its own: build-release/orvcat_*.deb.
package: package-deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DORVCAT_TESTS=OFF -DORVCAT_BENCH=OFF
	cmake --build build-release -j $(JOBS)
	cd build-release && cpack -G DEB

# The naming rule (.clang-tidy) over every source file of src/, tools/ and apps/; only a
# misnamed name is shown, and fails the target.
naming: build
	@out=$$(find src tools apps -name '*.cc' | sort | xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD) --quiet 2>&1) \
	  || { printf '%s\n' "$$out" | grep -v ' generated\.$$'; exit 1; }

# Every tracked .h and .cc file as .clang-format lays it out; a file that differs is shown
# with its first difference, and fails the target (clang-format -i lays it out).
format-check:
	@{ git ls-files '*.h' '*.cc' 2>/dev/null || find src tools apps tests bench -name '*.h' -o -name '*.cc'; } | \
	  xargs clang-format --dry-run -Werror

# The tests' packages come first, so that the configure step finds them.
test: test-deps
	$(MAKE) format-check
	$(MAKE) naming
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# --- Reliability checks: the package, the whole suite under the sanitizers, the fuzzers,
# valgrind ---
# CI runs all four after `make test`.
SANITIZE_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# A fault that a sanitizer or valgrind finds in a run of the program exits with this status,
# so it can never pass for the program's own status 1.
CHECK_STATUS := 86
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:exitcode=$(CHECK_STATUS) \
  UBSAN_OPTIONS=print_stacktrace=1:exitcode=$(CHECK_STATUS)

.PHONY: check-package check-sanitize fuzz check-valgrind

# The Debian package, made by cpack in a Release tree of its own, checked by lintian, and its
# programs run from it unpacked; a target of its own, so that `make test` waits for no
# Release build.
check-package: test-deps
	tests/e2e/package_test.sh "$(CURDIR)"

# Every test, built with AddressSanitizer and UndefinedBehaviorSanitizer.
check-sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVCAT_WERROR=ON \
	  -DORVCAT_SANITIZE=ON -DORVCAT_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS, all at once.
fuzz: fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVCAT_FUZZ=ON -DORVCAT_TESTS=OFF -DORVCAT_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The program under valgrind in a copy of examples/: the example built, built again over
# its catalog with a Y, a run stopped at a limit and a text that cannot be opened.
check-valgrind: build valgrind-deps
	@dir=$$(mktemp -d) && trap 'rm -rf "$$dir"' EXIT && \
	cp examples/HELP.TXT "$$dir/" && \
	printf '|T|t|\r\n%.0s' 1 2 3 4 5 6 7 > "$$dir/LIMIT.TXT" && \
	for run in 'HELP.TXT\r:0' 'HELP.TXT\ry\r:0' 'LIMIT.TXT\r:1' 'NONE.TXT\r:1'; do \
	  keys=$${run%:*}; want=$${run##*:}; \
	  (cd "$$dir" && printf "$$keys" | valgrind -q --error-exitcode=$(CHECK_STATUS) \
	    --leak-check=full "$(abspath $(BUILD))/orvcat" > /dev/null); got=$$?; \
	  if [ "$$got" != "$$want" ]; then echo "valgrind: keys $$keys gave status $$got, not $$want"; exit 1; fi; \
	done && \
	test -s "$$dir/HELP.cat" && echo "valgrind: 4 runs of orvcat, no error and no leak"
