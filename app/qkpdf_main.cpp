// qkpdf: converts RTF and QKF documents to PDF.
#include <cstdio>
#include <cstring>

#include "QkVersion.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("qkpdf %s\n", QK_VERSION_STRING);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("Usage: qkpdf [options] INPUT...\nConverts RTF and QKF documents to PDF.\n\n"
                  "  --help       show this help\n  --version    show the version\n");
      return 0;
    }
  }
  if (argc < 2) {
    std::fprintf(stderr, "qkpdf: no input file (try --help)\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i)
    std::fprintf(stderr, "qkpdf: %s: conversion is not available yet in this build\n", argv[i]);
  return 1;
}
