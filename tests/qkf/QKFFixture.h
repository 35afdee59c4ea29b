// The hand-made QKF files of tests/qkf/fixtures, read whole.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(QK_SOURCE_DIR) / "tests/qkf/fixtures" / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
