#!/usr/bin/env bash
# Fails on any clang-tidy finding (.clang-tidy names the checks) in the
# project's C++ files that this build compiles, and in the project's headers
# that they include.
#
# A file whose lint came out clean before is not linted again while nothing
# that clang-tidy would see has changed. The cache key of a file is the hash
# of: clang-tidy's version, .clang-tidy, the header filter, the file's compile
# command, and the file as the preprocessor expands it (so every header it
# includes, the project's, Qt's and the system's, is in the key), with the
# checkout's and the build folder's paths taken out of both. The cache
# lives in $SKARVEL_LINT_CACHE, or ~/.cache/skarvel-calculator/clang-tidy;
# SKARVEL_LINT_CACHE=off lints every file.
#
# Usage: clang_tidy.sh CLANG_TIDY SOURCE_DIR BUILD_DIR
set -euo pipefail
clang_tidy=$1
source_dir=$(cd "$2" && pwd)
build_dir=$(cd "$3" && pwd)
# shellcheck source=tests/lint/project_sources.sh
source "$(dirname "${BASH_SOURCE[0]}")/project_sources.sh"

# clang-tidy matches the filter against the absolute paths it includes by.
# Anchored at the source folder, it takes the project's folders, those that
# .clang-tidy names, and leaves out the build folders inside it (uic's and
# moc's headers are Qt's).
escaped_source_dir=$(printf '%s' "$source_dir" | sed 's/[][\.*^$+?(){}|]/\\&/g')
project_folders=$(sed -nE "s/^HeaderFilterRegex: '\(\^\|\/\)(\([a-z|]+\)).*/\1/p" \
  "$source_dir/.clang-tidy")
[[ -n $project_folders ]] || {
  echo "clang_tidy.sh: no folder list in the HeaderFilterRegex of .clang-tidy" >&2
  exit 1
}
header_filter="^${escaped_source_dir}/${project_folders}/"

cache_dir=${SKARVEL_LINT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skarvel-calculator/clang-tidy}

# The project's sources that the compilation database holds, each with the
# hash of what clang-tidy would see of it: the generated ones (moc, uic,
# resources) are Qt's, and bench/ and fuzz/ are built apart.
tidy_version=$("$clang_tidy" --version)
config=$(cat "$source_dir/.clang-tidy")
mapfile -t entries < <(
  project_sources "$source_dir" | grep '\.cpp$' |
    TIDY_KEY="$tidy_version$config$project_folders" python3 -c '
import hashlib, json, os, shlex, subprocess, sys
commands = {e["file"]: e for e in json.load(open(sys.argv[1]))}
for line in sys.stdin:
    path = sys.argv[2] + "/" + line.strip()
    entry = commands.get(path)
    if entry is None:
        continue
    argv = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    # The compiler behind a launcher such as ccache, expanding only.
    argv = [a for a in argv if os.path.basename(a) != "ccache"]
    out = argv.index("-o") if "-o" in argv else None
    if out is not None:
        del argv[out:out + 2]
    argv = [a for a in argv if a != "-c"] + ["-E", "-o", "-"]
    expanded = subprocess.run(argv, cwd=entry["directory"], capture_output=True).stdout
    # Where the checkout lies changes no finding: another clone of the same
    # sources has the same key.
    command = " ".join(argv)
    for folder, name in ((sys.argv[3], "<build>"), (sys.argv[2], "<source>")):
        command = command.replace(folder, name)
        expanded = expanded.replace(folder.encode(), name.encode())
    key = hashlib.sha256()
    for part in (os.environ["TIDY_KEY"].encode(), command.encode(), expanded):
        key.update(hashlib.sha256(part).digest())
    print(path + "\t" + key.hexdigest())
' "$build_dir/compile_commands.json" "$source_dir" "$build_dir")
[[ ${#entries[@]} -gt 0 ]] || { echo "FAIL: none of the sources is in $build_dir/compile_commands.json" >&2; exit 1; }

files=()
keys=()
for entry in "${entries[@]}"; do
  file=${entry%%$'\t'*}
  key=${entry##*$'\t'}
  if [[ $cache_dir != off && -e $cache_dir/$key ]]; then
    continue
  fi
  files+=("$file")
  keys+=("$key")
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ((${#files[@]} > 0)); then
  if ! printf '%s\0' "${files[@]}" |
    xargs -0 -n 4 -P "${JOBS:-$(nproc)}" "$clang_tidy" -p "$build_dir" --quiet \
      --header-filter="$header_filter" --warnings-as-errors='*' >"$log" 2>&1; then
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" >&2
    echo "FAIL: clang-tidy has findings" >&2
    exit 1
  fi
  if [[ $cache_dir != off ]]; then
    mkdir -p "$cache_dir"
    for key in "${keys[@]}"; do
      : >"$cache_dir/$key"
    done
  fi
fi
echo "${#entries[@]} files and the project's headers they include quiet under clang-tidy" \
  "($(( ${#entries[@]} - ${#files[@]} )) unchanged since a clean lint)"
