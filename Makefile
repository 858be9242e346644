# The two commands of a fresh machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
DEBIAN_PACKAGES := cmake g++ make libgtest-dev libbenchmark-dev man-db libvterm-dev

.PHONY: run test build deps

deps:
	@missing=""; for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVCAT_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# On a terminal the program asks for the name itself; without one the name (and a Y for an
# existing catalog) is piped in.
run: build
	@cd examples && if [ -t 0 ]; then ../$(BUILD)/orvcat; \
	else printf 'HELP.TXT\ry\r' | ../$(BUILD)/orvcat; fi

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
