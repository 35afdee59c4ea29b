#!/usr/bin/env bash
# Installs the converters bench/bench_convert compares qkpdf with (LibreOffice Writer
# without a display, and AbiWord). Only for measuring on a developer's machine: neither
# building, the tests nor CI need them, and the benchmark skips a converter that is
# missing. Run as root. Safe to run again.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "install-bench-tools.sh: run as root (it calls apt-get)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends libreoffice-writer-nogui abiword
