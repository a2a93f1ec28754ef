#!/usr/bin/env bash
# Redraws every picture in resources/: the icon and help figures 1 to 3 from
# their SVG sources, figures 4 to 7 from the calculator window itself, each
# once as it is shown at 96 dpi and once at twice the pixels ("@2x").
# Run it after changing a source drawing or the calculator window's look, and
# commit the PNGs it writes.
#
#   scripts/render-figures.sh [BUILD_DIR]     (default: build-figures)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build-figures}
jobs=${JOBS:-2}

# A build directory of its own needs no tests; an existing one keeps its settings.
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" -j "$jobs" --target render-svg capture-figures

render_svg=$build_dir/tools/render-svg
capture_figures=$build_dir/tools/capture-figures
grey='#d6d3ce' # rgb(214,211,206), the ground of every help figure

# Each drawing at its own size and at twice that, for screens scaled to 2
# (the program picks the "@2x" picture there).
render() { # SOURCE TARGET_WITHOUT_.png WIDTH HEIGHT [BACKGROUND]
  "$render_svg" "$1" "$2.png" "$3" "$4" ${5:+"$5"}
  "$render_svg" "$1" "$2@2x.png" $(($3 * 2)) $(($4 * 2)) ${5:+"$5"}
}
# A figure at the size of the help window's picture slot for it, as the
# figure catalogue (help/figures.cpp) has it.
for figure in 1 2 3; do
  read -r width height < <("$capture_figures" --size "$figure")
  render "resources/figures/src/figure$figure.svg" "resources/figures/figure$figure" \
    "$width" "$height" "$grey"
done
render resources/icons/src/skarvel.svg resources/icons/skarvel 64 64
# The Windows program's icon: one file with each size that Explorer, the
# Start menu and the title bar pick from.
icon_sizes=(16 24 32 48 64 128 256)
icon_dir=$(mktemp -d)
icon_files=()
for size in "${icon_sizes[@]}"; do
  "$render_svg" resources/icons/src/skarvel.svg "$icon_dir/$size.png" "$size" "$size"
  icon_files+=("$icon_dir/$size.png")
done
convert "${icon_files[@]}" resources/icons/skarvel.ico
rm -rf "$icon_dir"

"$capture_figures" resources/figures 1
"$capture_figures" resources/figures 2

echo "Redrawn: resources/icons/skarvel.png, skarvel@2x.png and skarvel.ico," \
  "resources/figures/figure1.png ... figure7.png and figure1@2x.png ... figure7@2x.png"
