// Built-in byte -> UTF-16 tables of the single-byte code pages (generated data).
#pragma once

namespace plat::detail {

struct SingleByteTable {
  int codePage;
  const char16_t* toUnicode;  // 256 entries
};

extern const SingleByteTable kSingleByteTables[];
extern const int kSingleByteTableCount;

}  // namespace plat::detail
