#!/usr/bin/env bash
# Lists the functions longer than a limit (default 100 lines), longest first.
# A function is a definition that starts at column 0 (its signature may go on over
# several lines up to the "{" that ends one of them) and ends at the next "}" in column 0
# (the layout clang-format gives every definition outside a class).
# Usage: scripts/long-functions.sh [LIMIT] [DIR...]
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-100}
shift || true
dirs=("$@")
[[ ${#dirs[@]} -eq 0 ]] && dirs=(app pdf platform suite)
find "${dirs[@]}" -name '*.cpp' -print0 | xargs -0 awk -v limit="$limit" '
  FNR == 1 { start = 0; opened = 0 }
  # A signature: column 0, a parameter list, no "=" before it (tables, constants), not a
  # declaration or a definition on one line.
  start == 0 && /^[A-Za-z~]/ && /[(]/ && !/^(namespace|using|typedef|static_assert|extern|struct|class|enum|union)[ {]/ &&
      !/^[^(]*[^=!<>]=[^=]/ && !/; *$/ && !/[}] *$/ {
    start = FNR; name = $0; opened = ($0 ~ /[{] *$/); next
  }
  start > 0 && !opened {
    if (/; *$/) { start = 0; next }   # a declaration over several lines
    if (/[{] *$/) opened = 1
    next
  }
  /^}/ && start > 0 {
    n = FNR - start + 1
    if (n > limit) { sub(/ *[{] *$/, "", name); printf "%5d %s:%d %s\n", n, FILENAME, start, name }
    start = 0; opened = 0
  }' | sort -rn
