# shellcheck shell=bash
# The project's own C++ files, relative to the source folder: those git
# tracks, or in a copy without git every one outside the build folders.
project_sources() {
  local source_dir=$1
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -- '*.cpp' '*.h'
  else
    (cd "$source_dir" && find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
      sed 's|^\./||')
  fi
}
