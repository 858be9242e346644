#!/usr/bin/env bash
# Compares, byte for byte with cmp, every output of two builds on the same texts: orvcat's
# standard output, status and catalog; orvcat-lint's text, JSON and summary; orvcat-dump's
# listing, JSON and check; one language-server session. For a change that must keep
# behaviour: build the tree before it and after it, then
#
#   tools/compare_outputs.sh OLD_BUILD NEW_BUILD [RANDOM_TEXTS]
#
# The texts: the examples, three small texts of each bench shape (made by NEW_BUILD's
# bench/orvcat-bench-text when it is there) and RANDOM_TEXTS (default 200) random texts
# full of marker lines, line-end mixes, long lines, 0x1A and control bytes, the same for the
# same count. Prints one line per output that differs and the counts; exits 1 when any
# differs.
set -euo pipefail

old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
count=${3:-200}
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A build keeps its programs at its top; older trees kept the tools under tools/.
program() {
  local build=$1 name=$2
  if [ -x "$build/$name" ]; then echo "$build/$name"; else echo "$build/tools/$name"; fi
}

texts=$work/texts
mkdir -p "$texts"
cp "$repo"/examples/*.TXT "$texts/"
generator=$new/bench/orvcat-bench-text
if [ -x "$generator" ]; then
  for shape in prose tables long; do
    for size in 4096 65536 1048576; do "$generator" "$shape" "$size" "$texts/${shape:0:1}$size.TXT"; done
  done
fi
python3 - "$texts" "$count" <<'EOF'
import random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
names = [b"Intro", b"keys", b"a" * 14, b"Net work", b"", b"caf\x82", b"x|y", b"TAB\there"]
def line():
    r = rng.random()
    if r < 0.45:
        kind = rng.choice(b"MNTCSAmnqQ")
        l = b"|" + bytes([kind]) + b"|" + rng.choice(names)
        if rng.random() < 0.8: l += b"|"
        if rng.random() < 0.2: l += b"x|y|"
        if rng.random() < 0.1: l = b"  " + l
        if rng.random() < 0.05: l = bytes([rng.choice([0, 12, 0x1a, 0x7f])]) + l
        return l
    if r < 0.55: return b"x" * rng.choice([79, 80, 81, 160, 200])
    if r < 0.6: return bytes(rng.randrange(256) for _ in range(rng.randrange(30)))
    return b"some prose " * rng.randrange(8)
for i in range(count):
    out = bytearray()
    if rng.random() < 0.05: out += b"\xef\xbb\xbf"
    for _ in range(rng.randrange(1, 60)):
        out += line() + rng.choice([b"\r\n", b"\r\n", b"\n", b"\r"])
    if rng.random() < 0.1: out += b"\x1a|T|After|\r\n"
    open("%s/R%04d.TXT" % (folder, i), "wb").write(out)
EOF

# Writes every output of BUILD for TEXT into folder OUT. Every program runs in the same
# folder on the same relative names, so that the names they print are the same for both builds.
outputs() {
  local build=$1 text=$2 out=$3 name status
  name=$(basename "$text")
  local orvcat lint dump
  orvcat=$(program "$build" orvcat)
  lint=$(program "$build" orvcat-lint)
  dump=$(program "$build" orvcat-dump)
  mkdir -p "$out"
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$text" "$work/run/$name"
  cd "$work/run"
  status=0
  printf '%s\r' "$name" | "$orvcat" >"$out/orvcat.out" 2>&1 || status=$?
  echo "$status" >"$out/orvcat.status"
  local catalog=${name%%.*}.cat
  [ -f "$catalog" ] && cp "$catalog" "$out/catalog"
  status=0
  "$lint" "$name" >"$out/lint.out" 2>&1 || status=$?
  echo "$status" >>"$out/lint.out"
  "$lint" --json "$name" >"$out/lint.json" 2>&1 || true
  "$lint" --summary "$name" >"$out/lint.summary" 2>&1 || true
  if [ -f "$catalog" ]; then
    "$dump" "$catalog" >"$out/dump.out" 2>&1 || true
    "$dump" --json "$catalog" >"$out/dump.json" 2>&1 || true
    status=0
    "$dump" "$catalog" "$name" >"$out/dump.check" 2>&1 || status=$?
    echo "$status" >>"$out/dump.check"
  fi
  python3 "$repo/tools/lsp_session.py" "$name" | "$lint" --lsp >"$out/lsp.out" 2>&1 || true
  cd "$work"
}

compared=0
differ=0
for text in "$texts"/*.TXT; do
  name=$(basename "$text")
  outputs "$old" "$text" "$work/old/$name"
  outputs "$new" "$text" "$work/new/$name"
  for file in "$work/old/$name"/* "$work/new/$name"/*; do
    [ -f "$file" ] || continue
    rel=${file#"$work"/*/}
    case $file in "$work/new/"*) [ -e "$work/old/$rel" ] && continue ;; esac
    compared=$((compared + 1))
    if ! cmp -s "$work/old/$rel" "$work/new/$rel"; then
      differ=$((differ + 1))
      echo "differs: $rel"
    fi
  done
done
texts_count=$(find "$texts" -name '*.TXT' | wc -l)
echo "$texts_count texts, $compared outputs compared, $((compared - differ)) identical, $differ differ"
[ "$differ" -eq 0 ]
