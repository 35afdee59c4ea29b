#!/usr/bin/env bash
# Converts every corpus RTF file (and any further files given) with two builds of qkpdf
# and compares the PDFs byte for byte (with a fixed SOURCE_DATE_EPOCH).
# Usage: scripts/compare-output.sh OLD_QKPDF NEW_QKPDF [EXTRA.rtf...]
# Prints one line per file that differs or fails in only one build; exits 1 if any.
set -uo pipefail
cd "$(dirname "$0")/.."
old=$(realpath "$1") new=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1
same=0 differ=0 failedBoth=0 n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  "$old" -o "$work/old.pdf" "$f" >/dev/null 2>"$work/old.err"; ro=$?
  "$new" -o "$work/new.pdf" "$f" >/dev/null 2>"$work/new.err"; rn=$?
  if [[ $ro -ne $rn ]]; then
    echo "exit status differs ($ro / $rn): $f"; differ=$((differ + 1))
  elif [[ $ro -ne 0 ]]; then
    if cmp -s "$work/old.err" "$work/new.err"; then failedBoth=$((failedBoth + 1)); else
      echo "messages differ: $f"; differ=$((differ + 1)); fi
  elif cmp -s "$work/old.pdf" "$work/new.pdf"; then
    same=$((same + 1))
  else
    echo "PDF differs: $f"; differ=$((differ + 1))
  fi
  rm -f "$work/old.pdf" "$work/new.pdf"
done < <({ find tests/corpus/rtf tests/corpus/bench -name '*.rtf' -print0 | sort -z; for x in "$@"; do printf '%s\0' "$x"; done; })
echo "$n files: $same identical PDFs, $failedBoth refused alike by both, $differ differing"
[[ $differ -eq 0 ]]
