// Test helpers for page drawing: a text dump of the records a recording canvas wrote,
// with the fields that matter for drawing (text with its advances, fill rectangles,
// bitmaps, pens and brushes, lines), and the filled rectangles and texts as values.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"

namespace drawtest {

inline std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// Writes the rectangle as "(Left,Top,Right,Bottom)"; for example, (10,20,110,40).
inline std::string RectText(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + ")";
}

// Pads to at least six upper-case hex digits, so 0xFF gives "0000FF"; values above 0xFFFFFF print
// all their digits, which fits in the buffer.
inline std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", v);
  return buf;
}

// One line per record; the header and object bookkeeping records are left out.
inline std::string DumpRecords(const std::vector<uint8_t>& emf) {
  plat::TEmfReader reader;
  std::string error;
  // An unreadable EMF becomes a one-line dump that carries the reader's error, so a golden
  // comparison shows why it failed instead of an empty text.
  if (!reader.Open(emf, &error)) return "invalid EMF: " + error + "\n";
  std::ostringstream out;
  for (const plat::TEmfRecordView& r : reader.Records()) {
    using namespace plat;
    switch (r.Type) {
      case EMR_HEADER:
      case EMR_EOF:
      case EMR_SELECTOBJECT:
      case EMR_DELETEOBJECT:
        // These records are left out of the dump.
        continue;
      case EMR_EXTTEXTOUTW: {
        TEmfText t;
        ParseText(r.Data, t);
        out << "text (" << t.Reference.X << "," << t.Reference.Y << ") \"" << Utf8(t.Text) << "\" dx";
        for (int32_t d : t.Dx) out << ' ' << d;
        out << '\n';
        continue;
      }
      case EMR_BITBLT: {
        TEmfBitmapRecord b;
        ParseBitmap(r.Data, b);
        // BitBlt records are reported as "fill" because Fills below treats them as solid fills.
        out << "fill " << RectText(Bounds(b.XDest, b.YDest, b.CxDest, b.CyDest)) << '\n';
        continue;
      }
      case EMR_STRETCHDIBITS: {
        TEmfBitmapRecord b;
        ParseBitmap(r.Data, b);
        out << "bitmap " << RectText(Bounds(b.XDest, b.YDest, b.CxDest, b.CyDest)) << " from " << b.CxSrc << "x"
            << b.CySrc << '\n';
        continue;
      }
      case EMR_CREATEPEN: {
        TEmfPen p;
        ParsePen(r.Data, p);
        out << "pen style " << p.Style << " width " << p.Width << " colour " << Hex(p.Color) << '\n';
        continue;
      }
      case EMR_CREATEBRUSHINDIRECT: {
        TEmfBrush b;
        ParseBrush(r.Data, b);
        out << "brush style " << b.Style << " colour " << Hex(b.Color) << '\n';
        continue;
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        TEmfFont f;
        ParseFont(r.Data, f);
        out << "font \"" << Utf8(f.Font.lfFaceName) << "\" height " << f.Font.lfHeight << " underline "
            << int{f.Font.lfUnderline} << '\n';
        continue;
      }
      case EMR_MOVETOEX:
      case EMR_LINETO:
        // Offsets count from the start of the record, past its 8-byte type and size, so the
        // point's x is at 8 and its y at 12.
        out << (r.Type == EMR_MOVETOEX ? "moveto " : "lineto ") << ReadI32(r.Data, 8) << ',' << ReadI32(r.Data, 12)
            << '\n';
        continue;
      case EMR_RECTANGLE:
      case EMR_ELLIPSE:
        out << (r.Type == EMR_RECTANGLE ? "rectangle " : "ellipse ") << RectText(ReadRectL(r.Data, 8)) << '\n';
        continue;
      case EMR_SETTEXTCOLOR:
        out << "textcolour " << Hex(ReadU32(r.Data, 8)) << '\n';
        continue;
      case EMR_SETTEXTALIGN:
        out << "textalign " << ReadU32(r.Data, 8) << '\n';
        continue;
      // The destination x, y, cx and cy follow the 16-byte bounds rectangle, at offsets 24 to 36.
      case EMR_ALPHABLEND:
        out << "alphablend "
            << RectText(Bounds(ReadI32(r.Data, 24), ReadI32(r.Data, 28), ReadI32(r.Data, 32), ReadI32(r.Data, 36)))
            << '\n';
        continue;
      default:
        // Any other record type prints its name only, so a new kind of record still changes the
        // dump and shows up in the golden diff.
        out << RecordName(r.Type) << '\n';
    }
  }
  return out.str();
}

// The texts written, with their advances.
struct TTextOut {
  // The text's reference point.
  TPoint At;
  std::u16string Text;
  // One advance per UTF-16 unit of Text, taken from the record.
  std::vector<int32_t> Dx;
};
inline std::vector<TTextOut> Texts(const std::vector<uint8_t>& emf) {
  std::vector<TTextOut> out;
  plat::TEmfReader reader;
  // An invalid EMF gives an empty list, which looks the same as an EMF with no text.
  if (!reader.Open(emf)) return out;
  for (const auto& r : reader.Records())
    if (r.Type == plat::EMR_EXTTEXTOUTW) {
      plat::TEmfText t;
      plat::ParseText(r.Data, t);
      out.push_back({t.Reference, t.Text, t.Dx});
    }
  return out;
}

// The solid fills (BITBLT pattern copies), in logical coordinates.
inline std::vector<TRect> Fills(const std::vector<uint8_t>& emf) {
  std::vector<TRect> out;
  plat::TEmfReader reader;
  if (!reader.Open(emf)) return out;
  for (const auto& r : reader.Records())
    if (r.Type == plat::EMR_BITBLT) {
      plat::TEmfBitmapRecord b;
      plat::ParseBitmap(r.Data, b);
      out.push_back(Bounds(b.XDest, b.YDest, b.CxDest, b.CyDest));
    }
  return out;
}

inline int CountRecords(const std::vector<uint8_t>& emf, uint32_t type) {
  plat::TEmfReader reader;
  // Returns -1 for an invalid EMF, so a caller can tell it apart from a count of zero.
  if (!reader.Open(emf)) return -1;
  int n = 0;
  // The comparison adds 1 for each record of the type asked for.
  for (const auto& r : reader.Records()) n += r.Type == type;
  return n;
}

inline std::string ReadAll(const std::filesystem::path& p) {
  // Binary mode, so line endings match the dump exactly; a missing file gives an empty string.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares a dump with tests/data/print/<name>.txt; QK_UPDATE_GOLDEN=1 rewrites it.
inline void ExpectGolden(const std::string& name, const std::string& dump) {
  // QK_SOURCE_DIR must be defined when the tests are built, because the golden files live in the
  // source tree.
  std::filesystem::path golden = std::filesystem::path(QK_SOURCE_DIR) / "tests/data/print" / (name + ".txt");
  const char* update = std::getenv("QK_UPDATE_GOLDEN");
  // Only a value that starts with '1' rewrites the file; the test then returns without comparing,
  // so it passes.
  if (update && *update == '1') {
    std::ofstream(golden, std::ios::binary) << dump;
    return;
  }
  // On a missing golden file the ASSERT ends this helper and prints the dump, ready to be saved as
  // the new golden file.
  ASSERT_TRUE(std::filesystem::exists(golden)) << "missing " << golden << "; actual dump:\n" << dump;
  EXPECT_EQ(ReadAll(golden), dump) << "dump " << name << " differs; actual:\n" << dump;
}

}  // namespace drawtest
