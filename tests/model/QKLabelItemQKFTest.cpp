// The stored-line readers of labels, sequence fields, notes, page fields and list
// markers that the QKF reader calls.
#include <gtest/gtest.h>

#include "platform/CodePages.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKLabelItemQKF.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKMarkerQKF.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTextBox.h"

namespace {

const TQKFStringDecoder kUtf8 = [](std::string_view s) { return plat::Utf8ToUtf16(s); };

// Passes each line with its index and the total line count, as the QKF reader does, and collects
// one result per line; the index decides which field a line fills.
std::vector<TQKFItemLineResult> ReadAll(TQKLabelItemInfo& item, const std::vector<std::string>& lines) {
  std::vector<TQKFItemLineResult> out;
  for (size_t i = 0; i < lines.size(); ++i)
    out.push_back(QKReadLabelFamilyLine(item, lines[i], static_cast<int>(i), static_cast<int>(lines.size()), kUtf8));
  return out;
}

TEST(QKLabelItemQKF, SequenceFieldRecord) {
  TQKSeqItemInfo seq;
  // Lines are read in order: name, number type ("3" gives lower Roman), reset, start, a text style
  // reference, minimum width, alignment ("2" gives centre), protection, item text, format and one
  // extra property.
  auto r = ReadAll(seq, {"Figur\xC3\xA9", "3", "7", "12", "4", "25", "2", "protect", "name", "(%s)", "hint=x"});
  EXPECT_EQ(r, (std::vector<TQKFItemLineResult>{qkflrOk, qkflrOk, qkflrOk, qkflrOk, qkflrTextStyleRef, qkflrOk, qkflrOk,
                                                qkflrOk, qkflrOk, qkflrOk, qkflrExtraProperty}));
  EXPECT_EQ(seq.SeqName, u"Figur\u00E9");
  EXPECT_EQ(seq.NumberType(), qkseqLowerRoman);
  EXPECT_TRUE(seq.Reset);  // any value but "0"
  EXPECT_EQ(seq.StartFrom, 12);
  EXPECT_EQ(seq.MinWidth(), 25);
  EXPECT_EQ(seq.Alignment(), taCenter);
  EXPECT_TRUE(seq.ProtectTextStyleNo);
  EXPECT_EQ(seq.ItemText, "name");
  EXPECT_EQ(seq.FormatString, u"(%s)");
}

TEST(QKLabelItemQKF, BadIntegersFailTheRecord) {
  const struct {
    int index;
    const char* line;
  } cases[] = {{1, "x"}, {1, "9"}, {3, "1.5"}, {3, "+1"}, {3, ""}, {5, "99999999999"}, {6, "3"}, {6, " 1"}};
  // An out-of-range number type, anything but a plain integer for start ("1.5", "+1", empty), a
  // width that overflows 32 bits, and an out-of-range or space-led alignment each fail the record.
  for (const auto& c : cases) {
    TQKSeqItemInfo seq;
    EXPECT_EQ(QKReadLabelFamilyLine(seq, c.line, c.index, 10, kUtf8), qkflrFailed) << c.index << " " << c.line;
  }
  TQKSeqItemInfo seq;
  // Index 10 equals the line count of 10, so this line falls outside the record.
  EXPECT_EQ(QKReadLabelFamilyLine(seq, "1", 10, 10, kUtf8), qkflrFailed);  // beyond the record
}

TEST(QKLabelItemQKF, NoteRecordEndsWithItsDocument) {
  TQKStyle style;
  TCustomQKData doc(style);
  TQKTextBoxItemInfo box(&doc);
  // The final line reports qkflrNoteDocument to show that the note's own document comes next.
  auto r = ReadAll(box, {"0", "0", "0", "no-protect", "1", "4", "name", "boxheighttype=0", "ABCD"});
  EXPECT_EQ(r.back(), qkflrNoteDocument);
  EXPECT_TRUE(box.Reset);
  EXPECT_EQ(box.StartFrom, 4);
  EXPECT_FALSE(box.ProtectTextStyleNo);
  const struct {
    const char* name;
    const char* value;
    TQKFCustomPropResult result;
  } props[] = {
      {"boxheighttype", "0", qkfcpHandled},
      {"boxhoffs", "-40", qkfcpHandled},
      {"boxcolor", "255", qkfcpHandled},
      {"boxheighttype", "9", qkfcpBad},
      {"boxwidth", "wide", qkfcpBad},
      {"boxWidth", "1", qkfcpNotMine},
      {"boxunknown", "1", qkfcpNotMine},
      {"format", "[%s]", qkfcpHandled},
      {"removeinternalleading", "2", qkfcpHandled},
      {"pagenumbertype", "1", qkfcpNotMine},
  };
  // Names are case-sensitive, so "boxWidth" is not handled; out-of-range or non-numeric values are
  // bad, and pagenumbertype belongs to page fields rather than notes.
  for (const auto& p : props) EXPECT_EQ(QKReadLabelCustomProperty(box, p.name, p.value, kUtf8), p.result) << p.name;
  // boxheighttype "0" makes the box fixed-height, and the rejected "9" after it leaves it
  // fixed-height.
  EXPECT_TRUE(box.IsFixedHeight());
  EXPECT_EQ(box.BoxPosition.HorizontalOffset, -40);
  EXPECT_EQ(box.BoxProperties.Background.Color, 255);
  EXPECT_EQ(box.FormatString, u"[%s]");
  EXPECT_TRUE(box.RemoveInternalLeading);
}

TEST(QKLabelItemQKF, PageFieldRecordAndHeaderTail) {
  TQKPageNumberItemInfo field;
  auto r = ReadAll(field, {"{p}", "0", "0", "0", "no-protect", "name"});
  EXPECT_EQ(r[0], qkflrOk);
  EXPECT_EQ(field.Text(), u"{p}");
  EXPECT_EQ(QKReadLabelCustomProperty(field, "pagenumbertype", "2", kUtf8), qkfcpHandled);
  EXPECT_EQ(field.NumberType, qkpntDecimalDash);
  EXPECT_EQ(QKReadLabelCustomProperty(field, "pagenumbertype", "7", kUtf8), qkfcpBad);
  EXPECT_EQ(QKReadLabelCustomProperty(field, "format", "x", kUtf8), qkfcpNotMine);
  // An empty tail is accepted and gives baseline alignment; "2" gives absolute top, and "7" is
  // rejected.
  EXPECT_TRUE(QKReadLabelHeaderTail(field, ""));
  EXPECT_EQ(field.VAlign, qkvaBaseline);
  EXPECT_TRUE(QKReadLabelHeaderTail(field, "2"));
  EXPECT_EQ(field.VAlign, qkvaAbsTop);
  EXPECT_FALSE(QKReadLabelHeaderTail(field, "7"));
}

TEST(QKMarkerQKF, HeaderTails) {
  TQKStyle style;
  style.ListStyles.Add().StyleName = u"First";
  style.ListStyles.Add().StyleName = u"My \"List\"";
  const struct {
    const char* tail;
    bool ok;
    int32_t listNo, level, start;
    bool reset, quoted;
  } cases[] = {
      {"1 2 5 1", true, 1, 2, 5, true, false},          {"\"My \"\"List\"\"\" 0 1 0", true, 1, 0, 1, false, true},
      {"\"Nothing\" 3 1 7", true, 0, 3, 1, true, true}, {"-1 300 -4 0", true, -1, 300, -4, false, false},
      {"1 2 5", false, 0, 0, 0, false, false},          {"1 x 5 0", false, 0, 0, 0, false, false},
      {"\"open 1 2 3", false, 0, 0, 0, false, false},   {"", false, 0, 0, 0, false, false},
  };
  // A tail needs four fields: list, level, start and reset (any nonzero value resets). A quoted
  // list name uses doubled quotes inside and is looked up among the style's lists, with an unknown
  // name giving 0. A missing field, a non-number, an unclosed quote or an empty tail fails and
  // leaves ListNo at -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    TQKMarkerItemInfo m;
    TQKFMarkerTail info;
    EXPECT_EQ(QKReadMarkerHeaderTail(m, c.tail, style, info), c.ok);
    if (!c.ok) {
      EXPECT_EQ(m.ListNo, -1);
      continue;
    }
    EXPECT_EQ(m.ListNo, c.listNo);
    EXPECT_EQ(m.Level, c.level);
    EXPECT_EQ(m.StartFrom, c.start);
    EXPECT_EQ(m.Reset, c.reset);
    EXPECT_EQ(info.QuotedList, c.quoted);
  }
  TQKMarkerItemInfo m;
  // nohtmlsize is taken as a marker property, and width is refused.
  EXPECT_TRUE(QKReadMarkerCustomProperty(m, "nohtmlsize", "1"));
  EXPECT_TRUE(m.NoHTMLImageSize);
  EXPECT_FALSE(QKReadMarkerCustomProperty(m, "width", "1"));
}

}  // namespace
