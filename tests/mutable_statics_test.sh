#!/usr/bin/env bash
# Fails when a library of src/ or tools/ keeps mutable state of its own in static storage: a
# variable at namespace scope, a static data member or a function's static that is neither
# const nor constexpr. The caller owns storage, so that everything can run twice in one
# process. The compiler's own view of each declaration is asked (clang-query over the build's
# compile commands), so no spelling, layout or macro hides one.
# Usage: mutable_statics_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
if ! command -v clang-query >/dev/null; then
  echo "clang-query (Debian's clang-tools) is not installed; the check is skipped"
  exit 77
fi

# The state a signal handler reaches to put the terminal back, which can live nowhere else.
# FILE NAME.
allowed=(
  "src/console/terminal_session.cc terminal"
)

query=$(mktemp)
trap 'rm -f "$query"' EXIT
cat >"$query" <<QUERY
set output diag
match varDecl(anyOf(hasStaticStorageDuration(), hasThreadStorageDuration()), unless(isConstexpr()), unless(hasType(isConstQualified())), unless(hasType(referenceType())), isExpansionInFileMatching("^$source_dir/(src|tools)/"))
QUERY

# Every source of a library that the build compiles.
mapfile -t files < <(cd "$source_dir" && find src tools -name '*.cc' | sort |
  while read -r f; do grep -qF "\"$source_dir/$f\"" "$build_dir/compile_commands.json" && echo "$f"; done)
[ "${#files[@]}" -gt 0 ] || { echo "no library source in $build_dir/compile_commands.json"; exit 1; }

# "FILE:LINE:COL: note: "root" binds here" and the declaration's line after it; a header's
# declaration is met once for each file that includes it.
found=$(cd "$source_dir" && printf '%s\n' "${files[@]}" |
  xargs -P 4 -n 8 clang-query -p "$build_dir" -f "$query" 2>&1 |
  grep -A1 ': note: "root" binds here' | grep -v '^--$' | paste - - |
  sed -E "s|^$source_dir/([^:]+):([0-9]+):[0-9]+: note: \"root\" binds here\t *|\1:\2: |" | sort -u)

status=0
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  file=${hit%%:*}
  declaration=${hit#*: }
  # The declared name: the last word before an initializer, array bounds or the end.
  name=$(sed -E 's/[[:space:]]*(=.*|\(.*|\{.*|;.*)$//; s/(\[[^]]*\])+$//; s/.*[^A-Za-z0-9_]//' <<<"$declaration")
  ok=0
  for entry in "${allowed[@]}"; do
    [ "$entry" = "$file $name" ] && ok=1
  done
  if [ "$ok" -eq 0 ]; then
    echo "$hit"
    echo "  ^ mutable static storage in a library: let the caller own it (or make it const)"
    status=1
  fi
done <<<"$found"
exit "$status"
