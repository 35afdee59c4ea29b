// The control-word table: ordered, unique, and every word found by its own name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "suite/rtf/QKRTFKeywords.h"

namespace {

// The table must be strictly ascending, which also rules out duplicate words. Looking up each word
// must return that very entry's address, not an equal copy. The size bound catches entries that
// drop out of the table.
TEST(Keywords, OrderedUniqueAndAllFound) {
  auto table = QKRTFKeywordTable();
  EXPECT_GE(table.size(), 399u);
  for (size_t i = 0; i < table.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(table[i - 1].Keyword, table[i].Keyword);
    }
    EXPECT_EQ(QKRTFFindKeyword(table[i].Keyword), &table[i]) << table[i].Keyword;
  }
}

// Lookup accepts only the exact word. A different case, a shorter prefix, a longer word and the
// empty word all return nullptr, and "trwWidth" shows that mixed-case words are stored as written.
TEST(Keywords, LookupIsExactAndCaseSensitive) {
  EXPECT_EQ(QKRTFFindKeyword("Par"), nullptr);
  EXPECT_EQ(QKRTFFindKeyword("pa"), nullptr);
  EXPECT_EQ(QKRTFFindKeyword("parx"), nullptr);
  EXPECT_EQ(QKRTFFindKeyword(""), nullptr);
  ASSERT_NE(QKRTFFindKeyword("trwWidth"), nullptr);
  EXPECT_EQ(QKRTFFindKeyword("trwwidth"), nullptr);
}

// Each case fixes one entry's kind, index, default value, use-default flag and affected property
// group. "par" and the newline word share index 10. "bullet" and "zwj" carry their character code
// in DefValue.
TEST(Keywords, SampleEntries) {
  struct Case {
    const char* word;
    TQKRTFKeywordType kwd;
    int32_t idx;
    int32_t def;
    bool useDef;
    TQKRTFKeywordAffect affect;
  } cases[] = {
      {"par", rtf_kwd_Char, 10, 0, false, rtf_af_None},
      {"\n", rtf_kwd_Char, 10, 0, false, rtf_af_None},
      {"line", rtf_kwd_Char, 13, 0, false, rtf_af_None},
      {"~", rtf_kwd_Char, 160, 0, false, rtf_af_None},
      {"bullet", rtf_kwd_WideChar, 149, 8226, false, rtf_af_None},
      {"zwj", rtf_kwd_WideChar, 0, 8205, false, rtf_af_None},
      {"bin", rtf_kwd_Spec, rtf_spec_bin, 0, false, rtf_af_None},
      {"'", rtf_kwd_Spec, rtf_spec_hex, 0, false, rtf_af_None},
      {"*", rtf_kwd_Spec, rtf_spec_star, 0, false, rtf_af_None},
      {"fonttbl", rtf_kwd_Dest, rtf_dest_fonttbl, 0, false, rtf_af_None},
      {"ud", rtf_kwd_Dest, rtf_dest_ud, 0, false, rtf_af_None},
      {"b", rtf_kwd_Prop, rtf_prop_b, 1, false, rtf_af_CharProp},
      {"ulnone", rtf_kwd_Prop, rtf_prop_ul, 0, true, rtf_af_CharProp},
      {"ulthdashdd", rtf_kwd_Prop, rtf_prop_ulStyle, 12, false, rtf_af_CharProp},
      {"qj", rtf_kwd_Prop, rtf_prop_qAlign, 3, true, rtf_af_ParaProp},
      {"brdroutset", rtf_kwd_Prop, rtf_prop_brdrStyle, 27, true, rtf_af_ParaProp},
      {"margb", rtf_kwd_Prop, rtf_prop_margb, 1440, false, rtf_af_None},
      {"nestrow", rtf_kwd_Prop, rtf_prop_row, 1, true, rtf_af_None},
      {"quillettbwtw", rtf_kwd_Prop, rtf_prop_quillettbwtw, 0, false, rtf_af_None},
      {"listoverridestartat", rtf_kwd_Prop, rtf_prop_listoverridestartat, 1, false, rtf_af_None},
  };
  for (const auto& c : cases) {
    // ASSERT stops the test at the first missing word, so the following lines never dereference
    // nullptr.
    const TQKRTFsymbol* s = QKRTFFindKeyword(c.word);
    ASSERT_NE(s, nullptr) << c.word;
    EXPECT_EQ(s->Kwd, c.kwd) << c.word;
    EXPECT_EQ(s->Idx, c.idx) << c.word;
    EXPECT_EQ(s->DefValue, c.def) << c.word;
    EXPECT_EQ(s->UseDef, c.useDef) << c.word;
    EXPECT_EQ(s->AffectTo, c.affect) << c.word;
  }
}

// Every property code from 0 through rtf_prop_quillettbwtw must be reached by some word, except
// 124, 126 and 187, which no word may use. A new code without a word fails here, and so does a
// word given one of those three codes.
TEST(Keywords, EveryPropertyCodeHasAWordExceptTheUnused) {
  std::set<int32_t> codes;
  for (const auto& s : QKRTFKeywordTable())
    if (s.Kwd == rtf_kwd_Prop) codes.insert(s.Idx);
  for (int32_t code = 0; code <= rtf_prop_quillettbwtw; ++code) {
    bool unused = code == 124 || code == 126 || code == 187;
    EXPECT_EQ(codes.count(code) == 0, unused) << code;
  }
}

}  // namespace
