/*
 * Checks that FormatTemplate fills %s and %d from the arguments in order or by an explicit index,
 * keeps placeholders it cannot fill as written, and that EscapePercent lets text pass through
 * formatting unchanged.
 */
#include <gtest/gtest.h>

#include "platform/Format.h"

namespace {

TEST(FormatTemplate, Cases) {
  using plat::FormatArg;
  struct Case {
    std::u16string templ;
    std::vector<FormatArg> args;
    std::u16string out;
  } cases[] = {
      {u"(%s)", {u"a"}, u"(a)"},
      {u"*", {u"1"}, u"*"},
      {u"%%", {u"1"}, u"%"},
      {u"%", {u"1"}, u"%"},
      {u"%d", {}, u"%d"},
      {u"%s.%s", {u"1"}, u"1.%s"},
      {u"%d-%d", {int64_t{3}, int64_t{-42}}, u"3--42"},
      {u"%1:s.%0:s", {u"a", u"b"}, u"b.a"},
      {u"%0:s%s", {u"a", u"b"}, u"ab"},
      {u"%5:s", {u"a"}, u"%5:s"},
      {u"%x %", {u"a"}, u"%x %"},
      {u"%99999999999:s", {u"a"}, u"%99999999999:s"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::FormatTemplate(c.templ, c.args), c.out);
  EXPECT_EQ(plat::EscapePercent(u"50%"), u"50%%");
  // After escaping, the template holds no placeholders, so the argument is ignored.
  EXPECT_EQ(plat::FormatTemplate(plat::EscapePercent(u"%d%s"), {u"x"}), u"%d%s");
}

}  // namespace
