#!/bin/sh
# Makes docs/view-main-menu.png: the main menu page that orvcat-view --html writes for the
# worked example, as headless chromium shows it. Usage: tools/view_screenshot.sh [BUILD_DIR]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/examples/HELP.TXT" "$work/"
(cd "$work" && printf 'HELP.TXT\r' | "$build/orvcat" > /dev/null)
"$build/orvcat-view" --html="$work/site" "$work/HELP.TXT"
# As root chromium runs only without its sandbox.
chromium --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars \
  --user-data-dir="$work/profile" --window-size=900,800 \
  --screenshot="$source_dir/docs/view-main-menu.png" "file://$work/site/index.html" 2> /dev/null
echo "wrote $source_dir/docs/view-main-menu.png"
