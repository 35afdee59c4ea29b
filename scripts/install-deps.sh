#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing, benchmarking and fuzzing need.
# Run as root. Safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang clang-format libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries of the platform layer
  zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libicu-dev
  # the desktop dialog
  qt6-base-dev
  # fonts the layout and PDF tests measure with
  fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea fonts-dejavu-core fonts-wqy-microhei
  # independent checkers of the PDFs and fonts the tests write
  qpdf poppler-utils mupdf-tools python3-fonttools xxd
  # the manual page check (man -l) and the Debian package (cpack, dpkg-shlibdeps)
  man-db dpkg-dev
  # bench/bench_jobs.sh does its arithmetic with bc
  bc
  # the Python module (Debian's python3) and qkpdf-dask on Dask distributed, with their tests
  pybind11-dev python3-dev python3-distributed python3-pytest
  # a comma-decimal locale for the locale tests
  locales
)

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: run as root (it calls apt-get)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${PACKAGES[@]}"

# de_DE.UTF-8 lets the tests check that a comma-decimal locale changes no number.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
