#!/usr/bin/env bash
# The Debian package as a user makes it: a Release tree of its own, `cpack -G DEB` in it, and
# lintian on the result, which must report no error and no warning. Also checks what lintian
# does not insist on: the control fields, versioned dependencies from dpkg-shlibdeps, every
# program and every page of docs/man (compressed) in it, the example texts, stripped programs,
# that the programs run from the unpacked package; and runs the EXAMPLES of every page, as
# written, from the extracted package and from an install under another prefix.
# Usage: package_test.sh SOURCE_DIR. Exits 77 (skipped) when a packaging tool is missing;
# `make test` installs them.
set -euo pipefail
source_dir=$1
for tool in cpack lintian dpkg-shlibdeps dpkg-deb readelf jq; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is missing: not checked"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DORVCAT_TESTS=OFF \
  -DORVCAT_BENCH=OFF -DORVCAT_WERROR=ON > "$work/configure.log" || {
  cat "$work/configure.log"
  fail "configure"
}
cmake --build "$work/build" --parallel 4 > "$work/build.log" 2>&1 || {
  cat "$work/build.log"
  fail "build"
}
(cd "$work/build" && cpack -G DEB > "$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  fail "cpack"
}
debs=("$work"/build/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package"
deb=${debs[0]}
echo "package: $(basename "$deb")"

echo "lintian --display-info:"
lintian --display-info "$deb" > "$work/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.log" || true
if grep -qE '^[EW]: ' "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi

fields=$(dpkg-deb -f "$deb" Package Maintainer Description)
grep -qx 'Package: orvcat' <<< "$fields" || fail "the package is not named orvcat"
grep -q '^Maintainer: .' <<< "$fields" || fail "the package names no maintainer"
grep -q '^Description: .' <<< "$fields" || fail "the package has no description"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ $depends =~ libc6\ \(\>=\ [0-9] ]] || fail "Depends gives no version of libc6"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for program in orvcat orvcat-dump orvcat-lint orvcat-view; do
  grep -qx "./usr/bin/$program" <<< "$contents" || fail "$program is not in /usr/bin"
done
for page in "$source_dir"/docs/man/*.1; do
  name=$(basename "$page")
  grep -qx "./usr/share/man/man1/$name.gz" <<< "$contents" || fail "$name.gz is not in the package"
done
if grep -q '\.1$' <<< "$contents"; then fail "an uncompressed man page is in the package"; fi
for doc in changelog.gz copyright catalog-format.md; do
  grep -qx "./usr/share/doc/orvcat/$doc" <<< "$contents" || fail "$doc is not in /usr/share/doc/orvcat"
done

for example in HELP.TXT MORE.TXT; do
  grep -qx "./usr/share/doc/orvcat/examples/$example" <<< "$contents" ||
    fail "$example is not in /usr/share/doc/orvcat/examples"
done

dpkg-deb -x "$deb" "$work/root"
for program in "$work"/root/usr/bin/*; do
  if readelf -S "$program" | grep -qE '\.symtab|\.debug_'; then fail "$(basename "$program") is not stripped"; fi
done

# The unpacked programs, run as a user would: build a catalog, show it, check it, lint a text
# that breaks a limit.
bin=$work/root/usr/bin
mkdir "$work/run"
cd "$work/run"
printf '|T|Install|\r\n|M|check|\r\n' > I.TXT
printf '|T|t%s|\r\n' 1 2 3 4 5 6 7 > L.TXT
printf 'I.TXT\r' | "$bin/orvcat" > /dev/null || fail "orvcat did not build I.cat"
"$bin/orvcat-dump" I.cat > dump.out || fail "orvcat-dump did not show I.cat"
grep -qF -x '  T "INSTALL"           13' dump.out || fail "orvcat-dump shows no T record INSTALL"
grep -qF -x '    M "CHECK"           24' dump.out || fail "orvcat-dump shows no M record CHECK"
"$bin/orvcat-dump" I.cat I.TXT || fail "orvcat-dump finds I.cat stale"
"$bin/orvcat-dump" --version > /dev/null || fail "orvcat-dump --version"
status=0
"$bin/orvcat-lint" L.TXT > lint.out || status=$?
[ "$status" -eq 2 ] || fail "orvcat-lint ended with $status on a text that breaks a limit"
grep -q '^L.TXT:7:1: error: orvcat stops here: Too many top menu items' lint.out ||
  fail "orvcat-lint does not report the seventh T item"
echo "lintian: no error, no warning; the unpacked programs run"

# The EXAMPLES of a page as a transcript: each line that begins with "$ " in a no-fill block,
# and the lines shown after it as its output, with the page's escapes read as roff shows them.
examples_transcript() {
  zcat "$1" | awk '
    /^\.SH / { examples = ($0 ~ /^\.SH EXAMPLES/); next }
    !examples { next }
    /^\.nf/ { nofill = 1; next }
    /^\.fi/ { nofill = 0; command = 0; next }
    /^\./ { next }
    nofill && /^\$ / { command = 1 }
    nofill && command { print }' |
    sed -e 's/\\-/-/g' -e 's/\\(dq/"/g' -e 's/\\&//g' -e 's/\\e/\\/g'
}

# Runs the EXAMPLES of every page installed under ROOT, one shell per page, as a user types
# them with ROOT/bin first on PATH, and compares what they print with what the page shows.
# DOCDIR, when given, stands for the /usr/share/doc/orvcat that the pages name.
check_examples() {
  local root=$1 docdir=${2:-} page name script commands
  mkdir -p "$work/tmp"
  for page in "$root"/share/man/man1/*.1.gz; do
    name=$(basename "$page" .1.gz)
    examples_transcript "$page" > "$work/$name.expected"
    commands=$(grep -c '^\$ ' "$work/$name.expected" || true)
    [ "$commands" -gt 0 ] || fail "$name: no example to run"
    script=$work/$name.examples.sh
    {
      # The folders the examples make with mktemp go with the rest of this test's files.
      echo "export PATH='$root/bin':\"\$PATH\" TMPDIR='$work/tmp'"
      grep '^\$ ' "$work/$name.expected" | while IFS= read -r line; do
        printf 'printf "%%s\\n" %q\n' "$line"
        command=${line#\$ }
        if [ -n "$docdir" ]; then command=${command//\/usr\/share\/doc\/orvcat/$docdir}; fi
        printf '%s\n' "$command"
      done
    } > "$script"
    (cd "$work" && bash "$script" < /dev/null > "$work/$name.actual" 2>&1) || true
    if ! diff -u "$work/$name.expected" "$work/$name.actual"; then
      fail "$name: the EXAMPLES do not run as written from $root"
    fi
    echo "$name: $commands example commands ran as written"
  done
}

check_examples "$work/root/usr" "$work/root/usr/share/doc/orvcat"

# Installed under another prefix, the pages name its own folders, and their EXAMPLES run
# from there word for word.
cmake --install "$work/build" --prefix "$work/prefix" > "$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install"; }
zcat "$work/prefix/share/man/man1/orvcat.1.gz" |
  grep -qx "\.I $work/prefix/share/doc/orvcat/catalog\\\\-format.md" ||
  fail "orvcat.1 installed under $work/prefix names another documentation folder"
check_examples "$work/prefix"
