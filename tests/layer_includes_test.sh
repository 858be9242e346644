#!/usr/bin/env bash
# Fails when a source file of FOLDER includes a header of a layer it does not build on.
# Usage: layer_includes_test.sh FOLDER "ALLOWED..." "LAYERS..."; ALLOWED and LAYERS are the
# include prefixes (folder names) that FOLDER may use and that any layer has.
set -euo pipefail
folder=$1
allowed=" $2 "
layers=" $3 "
status=0
for file in "$folder"/*.h "$folder"/*.cc; do
  [ -e "$file" ] || continue
  while IFS=: read -r line prefix; do
    if [[ $layers == *" $prefix "* && $allowed != *" $prefix "* ]]; then
      echo "$file:$line: includes a header of $prefix/, a layer it does not build on"
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file" |
    sed -E 's|^([0-9]+):[^"]*"([^/"]+)/.*|\1:\2|')
done
exit "$status"
