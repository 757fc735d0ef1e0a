#!/usr/bin/env bash
# clang-tidy with the checks of the top-level .clang-tidy over the class
# library's and the programs' own sources, compiled as this build compiles
# them (its compile_commands.json). Any finding fails.
#
#   clang_tidy.sh CLANG_TIDY BUILD_DIR SOURCE_DIR JOBS [FOLDER [CLANG_ARG...]]
#
# FOLDER (e.g. vcl/win32) checks only the sources under it; the CLANG_ARGs
# go to clang as well (a cross-build's target and its library's headers).
#
# The tests are left out: each of them parses GoogleTest and Qt again, which
# would more than double the run.
set -euo pipefail

tidy="$1" build="$2" source="$3" jobs="$4"
only="${5:-}"
extra=()
for a in "${@:6}"; do extra+=("--extra-arg=$a"); done

# CMake writes one "file" line per command.
files=()
while IFS= read -r f; do
  case "$f" in
    "$source"/vcl/* | "$source"/core/* | "$source"/keeper/* | "$source"/legend/*)
      [[ -z "$only" || "$f" == "$source/$only"/* ]] && files+=("$f") ;;
  esac
done < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u)
if ((${#files[@]} == 0)); then
  echo "clang_tidy: no sources of vcl/, core/, keeper/ or legend/ in $build/compile_commands.json" >&2
  exit 1
fi

# Findings in the project's own headers count too, not in Qt's or the system's.
source_re="$(printf '%s' "$source" | sed 's/[][\\.*^$+?(){}|]/\\&/g')"
header_filter="^$source_re/(vcl|core|keeper|legend)/"

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# Each file's report goes to its own log, so that parallel reports do not
# mix. The compiler's own warnings are the build's business (it has -Werror):
# clang's differ from GCC's and must not fail this check.
run_one() {
  local log="$logs/$(printf '%s' "$1" | tr '/' '_').log"
  if ! "$tidy" -p "$build" --quiet --header-filter="$header_filter" \
      --extra-arg=-Wno-error --extra-arg=-Wno-unknown-warning-option $extra_args "$1" >"$log" 2>&1; then
    mv "$log" "$log.failed"
  fi
}
export -f run_one
# Passed on as one word list: the arguments hold no spaces.
extra_args="${extra[*]:-}"
export tidy build header_filter logs extra_args

printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'run_one "$1"' _

failed=("$logs"/*.failed)
if [[ -e "${failed[0]}" ]]; then
  cat "${failed[@]}"
  echo "clang_tidy: findings in ${#failed[@]} of ${#files[@]} files" >&2
  exit 1
fi
echo "clang_tidy: ${#files[@]} files, no findings"
