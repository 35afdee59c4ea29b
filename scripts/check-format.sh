#!/usr/bin/env bash
# Fails when a C++ source file of the repository does not follow .clang-format.
# Usage: scripts/check-format.sh        (check)
#        scripts/check-format.sh --fix  (rewrite the files in place)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc' ':!:tests/corpus/**')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run -Werror "${files[@]}"
  echo "all ${#files[@]} C++ files follow .clang-format"
fi
