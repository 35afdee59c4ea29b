#!/usr/bin/env bash
# Installs the build into a fresh prefix and builds a program against it there, with
# CMake (find_package) and with pkg-config; then imports the installed Python module.
# Usage: check-installed.sh BUILD_DIR WORK_DIR CONSUMER_SOURCE_DIR
set -euo pipefail
build=$1 work=$2 source=$3
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

libdir=$(dirname "$(find "$prefix" -name 'libqkpdf.so' | head -1)")
test -n "$libdir" || { echo "libqkpdf.so was not installed"; exit 1; }
soname=$(objdump -p "$libdir/libqkpdf.so" | awk '$1 == "SONAME" {print $2}')
[[ $soname == libqkpdf.so.* ]] || { echo "libqkpdf.so has no SONAME ($soname)"; exit 1; }
test -e "$libdir/$soname" || { echo "$soname is not installed"; exit 1; }
# Only the public functions are exported: no class of the converter leaks out.
if nm -D --defined-only -C "$libdir/libqkpdf.so" | grep -v ' qkpdf::' | grep -q ' T '; then
  echo "libqkpdf.so exports more than qkpdf::"
  nm -D --defined-only -C "$libdir/libqkpdf.so" | grep -v ' qkpdf::' | grep ' T ' | head
  exit 1
fi

expect() {
  local out=$1
  grep -q '^%PDF-1.3 pages=1 version=' <<<"$out" || { echo "unexpected output: $out"; exit 1; }
  grep -q '^document: not an RTF document' <<<"$out" || { echo "unexpected output: $out"; exit 1; }
}

# CMake package.
cmake -S "$source" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log"
cmake --build "$work/cmake-build" >>"$work/cmake.log"
expect "$("$work/cmake-build/consumer")"

# pkg-config.
export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046
c++ -std=c++17 -o "$work/pc-consumer" "$source/consumer.cpp" $(pkg-config --cflags --libs qkpdf)
expect "$(LD_LIBRARY_PATH=$libdir "$work/pc-consumer")"

# The Python module and the batch runner, when they were built.
pydir=$(dirname "$(find "$prefix" -name 'qkpdf_dask.py' | head -1)")
if [ "$pydir" != "." ]; then
  LD_LIBRARY_PATH=$libdir PYTHONPATH=$pydir /usr/bin/python3 -c \
    'import qkpdf, sys; sys.exit(0 if qkpdf.convert(b"{\\rtf1 x}").startswith(b"%PDF") else 1)'
  test -x "$prefix/bin/qkpdf-dask"
fi
echo "installed library, package files and module work"
