/*
 * Saves a table item and its cells as one component-stream object, headed by TPF0 and the class
 * name TQKTableSW, and loads it back. Table properties carry a "T." prefix and are written only
 * when they differ from their defaults. The "C" property holds the row and column counts, then one
 * entry per cell in row-major order, skipping positions an earlier span covers. Per-row lists for
 * vertical alignment, page breaks and keep-together follow it. Cell contents are opaque binary
 * made and read by caller-supplied callbacks, and the reader turns any stream damage into an error
 * string.
 */
#include "suite/qkf/QKFTableStream.h"

#include <array>
#include <vector>

#include "suite/model/QKStyleProps.h"
#include "suite/model/QKTable.h"
#include "suite/qkf/QKFComponentStream.h"

namespace {

using SV = std::string_view;

// Indexed by TQKTableColorProperty ordinal, so a name's position decides which colour it reads and
// writes.
constexpr SV kColorNames[kQKTableColorCount] = {"Color",
                                                "BorderColor",
                                                "BorderLightColor",
                                                "CellBorderColor",
                                                "CellBorderLightColor",
                                                "HeadingRowColor",
                                                "LastRowColor",
                                                "OddRowsColor",
                                                "EvenRowsColor",
                                                "FirstColumnColor",
                                                "LastColumnColor",
                                                "OddColumnsColor",
                                                "EvenColumnsColor",
                                                "VRuleColor",
                                                "HRuleColor",
                                                "CellOverrideColor"};
// Each identifier table is indexed by the enum ordinal or set bit it names, so moving an entry
// changes what existing streams mean.
constexpr SV kBorderStyles[] = {"qktbRaised", "qktbLowered", "qktbColor", "qktbRaisedColor", "qktbLoweredColor"};
constexpr SV kCellVAligns[] = {"qkcTop", "qkcMiddle", "qkcBottom", "qkcVDefault"};
constexpr SV kBackStyles[] = {"qkbsColor", "qkbsStretched", "qkbsTiled", "qkbsCentered"};
constexpr SV kRotations[] = {"qkrotNone", "qkrot90", "qkrot180", "qkrot270"};
constexpr SV kTableOptions[] = {"qktoEditing",
                                "qktoRowSizing",
                                "qktoColSizing",
                                "qktoRowSelect",
                                "qktoColSelect",
                                "qktoNoCellSelect",
                                "qktoRTFSaveCellPixelBestWidth",
                                "qktoRTFAllowAutofit",
                                "qktoHideGridLines",
                                "qktoOverlappingCorners",
                                "qktoCellBelowBorders",
                                "qktoIgnoreContentWidth",
                                "qktoIgnoreContentHeight"};
constexpr SV kPrintOptions[] = {"qktoHalftoneBorders", "qktoRowsSplit", "qktoWhiteBackground", "qktoContinue"};
constexpr SV kCellOptions[] = {"qktcoReverseLineOrder", "qktcoUseVerticalFonts"};

// Bounds on a stored grid; beyond them the stream is refused.
constexpr int64_t kMaxStoredSlots = kQKMaxTableSlots;

void WriteColor(TQKFStreamWriter& w, TColor c) {
  SV id = ColorToIdent(c);
  if (!id.empty())
    w.WriteIdent(id);
  else
    w.WriteInteger(c);
}

// Out-of-range ordinals are written as integers, which ReadEnum then refuses.
template <size_t N>
void WriteEnum(TQKFStreamWriter& w, const SV (&ids)[N], int32_t v) {
  if (v >= 0 && static_cast<size_t>(v) < N)
    w.WriteIdent(ids[v]);
  else
    w.WriteInteger(v);
}

template <size_t N>
void WriteSetBits(TQKFStreamWriter& w, const SV (&ids)[N], uint64_t bits) {
  std::vector<SV> out;
  // Only bits below N are written, and any higher bits are lost.
  for (size_t i = 0; i < N; ++i)
    if (bits & (1ull << i)) out.push_back(ids[i]);
  w.WriteSet(out);
}

void WriteBorders(TQKFStreamWriter& w, const std::string& prefix, const TQKBooleanRect& r) {
  // A rect equal to a default-constructed one writes nothing; otherwise all four sides are
  // written.
  if (r == TQKBooleanRect{}) return;
  const bool v[4] = {r.Left, r.Top, r.Right, r.Bottom};
  const char* n[4] = {"Left", "Top", "Right", "Bottom"};
  for (int i = 0; i < 4; ++i) {
    w.WritePropName(prefix + "VisibleBorders." + n[i]);
    w.WriteBoolean(v[i]);
  }
}

// Properties equal to their default are omitted. The reader does not reset table properties, so an
// omitted one keeps whatever value the table held before reading.
void WriteInt(TQKFStreamWriter& w, const std::string& name, int64_t v, int64_t def) {
  if (v == def) return;
  w.WritePropName(name);
  w.WriteInteger(v);
}

void WriteTableProps(TQKFStreamWriter& w, const TQKTableItemInfo& t) {
  for (int i = 0; i < kQKTableColorCount; ++i) {
    const auto p = static_cast<TQKTableColorProperty>(i);
    // Each colour is compared with its own default.
    if (t.GetColor(p) == TQKTableItemInfo::DefaultColor(p)) continue;
    w.WritePropName("T." + std::string(kColorNames[i]));
    WriteColor(w, t.GetColor(p));
  }
  WriteInt(w, "T.RowBandSize", t.RowBandSize, 1);
  WriteInt(w, "T.ColBandSize", t.ColBandSize, 1);
  WriteInt(w, "T.HeadingRowCount", t.HeadingRowCount, 0);
  WriteInt(w, "T.Opacity", t.Opacity, 100000);
  if (t.BackgroundStyle != qkbsColor) {
    w.WritePropName("T.BackgroundStyle");
    WriteEnum(w, kBackStyles, t.BackgroundStyle);
  }
  // Option sets are compared with those of a freshly constructed table.
  const TQKTableItemInfo fresh;
  if (t.Options.Bits() != fresh.Options.Bits()) {
    w.WritePropName("T.Options");
    WriteSetBits(w, kTableOptions, t.Options.Bits());
  }
  if (t.PrintOptions.Bits() != fresh.PrintOptions.Bits()) {
    w.WritePropName("T.PrintOptions");
    WriteSetBits(w, kPrintOptions, t.PrintOptions.Bits());
  }
  WriteInt(w, "T.BestWidth", t.BestWidth, 0);
  if (t.TextRowSeparator != u"\r\n") {
    w.WritePropName("T.TextRowSeparator");
    w.WriteString(t.TextRowSeparator);
  }
  if (t.TextColSeparator != u"\r\n") {
    w.WritePropName("T.TextColSeparator");
    w.WriteString(t.TextColSeparator);
  }
  WriteInt(w, "T.BorderWidth", t.BorderWidth, 0);
  if (t.BorderStyle != qktbRaised) {
    w.WritePropName("T.BorderStyle");
    WriteEnum(w, kBorderStyles, t.BorderStyle);
  }
  WriteInt(w, "T.BorderVSpacing", t.BorderVSpacing, 2);
  WriteInt(w, "T.BorderHSpacing", t.BorderHSpacing, 2);
  WriteBorders(w, "T.", t.VisibleBorders);
  // Equal paddings are stored as one CellPadding, which the reader applies through SetCellPadding.
  // For example, 3 and 3 write CellPadding 3, while 3 and 5 write CellHPadding and CellVPadding
  // separately.
  if (t.CellHPadding == t.CellVPadding) {
    WriteInt(w, "T.CellPadding", t.CellHPadding, 1);
  } else {
    WriteInt(w, "T.CellHPadding", t.CellHPadding, 1);
    WriteInt(w, "T.CellVPadding", t.CellVPadding, 1);
  }
  if (t.CellBorderStyle != qktbLowered) {
    w.WritePropName("T.CellBorderStyle");
    WriteEnum(w, kBorderStyles, t.CellBorderStyle);
  }
  WriteInt(w, "T.CellBorderWidth", t.CellBorderWidth, 0);
  WriteInt(w, "T.CellVSpacing", t.CellVSpacing, 2);
  WriteInt(w, "T.CellHSpacing", t.CellHSpacing, 2);
  WriteInt(w, "T.VRuleWidth", t.VRuleWidth, 0);
  WriteInt(w, "T.HRuleWidth", t.HRuleWidth, 0);
  // The outermost-rule flags are written only when they are true.
  if (t.VOutermostRule) {
    w.WritePropName("T.VOutermostRule");
    w.WriteBoolean(true);
  }
  if (t.HOutermostRule) {
    w.WritePropName("T.HOutermostRule");
    w.WriteBoolean(true);
  }
}

void WriteCellProps(TQKFStreamWriter& w, const TQKTableCellData& c, const TQKFSaveDocument& saveCell) {
  if (c.Color != clNone) {
    w.WritePropName("c.Color");
    WriteColor(w, c.Color);
  }
  WriteInt(w, "c.Opacity", c.Opacity, 100000);
  if (c.BorderColor != clNone) {
    w.WritePropName("c.BorderColor");
    WriteColor(w, c.BorderColor);
  }
  if (c.BorderLightColor != clNone) {
    w.WritePropName("c.BorderLightColor");
    WriteColor(w, c.BorderLightColor);
  }
  WriteInt(w, "c.BestWidth", c.BestWidth, 0);
  WriteInt(w, "c.BestHeight", c.BestHeight, 0);
  WriteBorders(w, "c.", c.VisibleBorders);
  if (c.VAlign != qkcVDefault) {
    w.WritePropName("c.VAlign");
    WriteEnum(w, kCellVAligns, c.VAlign);
  }
  if (c.BackgroundStyle != qkbsColor) {
    w.WritePropName("c.BackgroundStyle");
    WriteEnum(w, kBackStyles, c.BackgroundStyle);
  }
  auto str = [&](const char* name, const std::u16string& v) {
    if (v.empty()) return;
    w.WritePropName(name);
    w.WriteString(v);
  };
  str("c.BackgroundImageFileName", c.BackgroundImageFileName);
  str("c.Hint", c.Hint);
  if (c.Rotation != qkrotNone) {
    w.WritePropName("c.Rotation");
    WriteEnum(w, kRotations, c.Rotation);
  }
  str("c.Tag", c.Tag);
  if (!c.Options.Empty()) {
    w.WritePropName("c.Options");
    WriteSetBits(w, kCellOptions, c.Options.Bits());
  }
  // The cell's content is written as one binary blob from the caller's saver, and only when
  // HasData(true) reports content.
  if (c.HasData(true)) {
    w.WritePropName("c.Data");
    w.WriteBinary(saveCell(c));
  }
}

// ---- reading ----

int64_t ReadColor(TQKFStreamReader& r) {
  // Unlike the style stream, an unknown colour identifier here fails the whole table stream.
  const TQKFValueType t = r.ReadValueType();
  if (t == vaIdent) {
    const std::string id = r.ReadIdentOf(t);
    if (std::optional<int32_t> c = IdentToColor(id)) return *c;
    throw EQKFStreamError("unknown colour " + id);
  }
  return r.ReadIntegerOf(t);
}

template <size_t N>
int32_t ReadEnum(TQKFStreamReader& r, const SV (&ids)[N]) {
  const TQKFValueType t = r.ReadValueType();
  if (t == vaIdent) {
    const std::string id = r.ReadIdentOf(t);
    for (size_t i = 0; i < N; ++i)
      if (ids[i] == id) return static_cast<int32_t>(i);
    throw EQKFStreamError("unknown value " + id);
  }
  const int64_t v = r.ReadIntegerOf(t);
  if (v < 0 || v >= static_cast<int64_t>(N)) throw EQKFStreamError("a value is out of its range");
  return static_cast<int32_t>(v);
}

template <size_t N>
uint64_t ReadSetBits(TQKFStreamReader& r, const SV (&ids)[N]) {
  r.ReadExpected(vaSet);
  uint64_t bits = 0;
  for (const std::string& id : r.ReadSetBody())
    for (size_t i = 0; i < N; ++i)
      if (ids[i] == id) bits |= 1ull << i;
  return bits;
}

int32_t ReadInt32(TQKFStreamReader& r) {
  const int64_t v = r.ReadInteger();
  // Values outside the int32 range throw instead of being truncated.
  if (v < INT32_MIN || v > INT32_MAX) throw EQKFStreamError("an integer is out of range");
  return static_cast<int32_t>(v);
}

bool ReadBorder(TQKFStreamReader& r, std::string_view name, TQKBooleanRect& rect) {
  if (!name.starts_with("VisibleBorders.")) return false;
  // 15 is the length of "VisibleBorders.", so only the side name is left.
  name.remove_prefix(15);
  bool* f = name == "Left"     ? &rect.Left
            : name == "Top"    ? &rect.Top
            : name == "Right"  ? &rect.Right
            : name == "Bottom" ? &rect.Bottom
                               : nullptr;
  // A name that is not one of the four sides is left for the caller to skip.
  if (!f) return false;
  *f = r.ReadBoolean();
  return true;
}

// Returns false for a name it does not know, and the caller then skips that value. True means the
// value was consumed.
bool ReadTableProp(TQKFStreamReader& r, std::string_view name, TQKTableItemInfo& t) {
  for (int i = 0; i < kQKTableColorCount; ++i)
    if (name == kColorNames[i]) {
      t.SetColor(static_cast<TQKTableColorProperty>(i), static_cast<TColor>(ReadColor(r)));
      return true;
    }
  struct TIntProp {
    SV Name;
    int32_t* Field;
  };
  // Pointers into `t` let one loop assign all the plain int32 fields.
  const TIntProp ints[] = {{"RowBandSize", &t.RowBandSize},
                           {"ColBandSize", &t.ColBandSize},
                           {"HeadingRowCount", &t.HeadingRowCount},
                           {"Opacity", &t.Opacity},
                           {"BestWidth", &t.BestWidth},
                           {"BorderWidth", &t.BorderWidth},
                           {"BorderVSpacing", &t.BorderVSpacing},
                           {"BorderHSpacing", &t.BorderHSpacing},
                           {"CellHPadding", &t.CellHPadding},
                           {"CellVPadding", &t.CellVPadding},
                           {"CellBorderWidth", &t.CellBorderWidth},
                           {"CellVSpacing", &t.CellVSpacing},
                           {"CellHSpacing", &t.CellHSpacing},
                           {"VRuleWidth", &t.VRuleWidth},
                           {"HRuleWidth", &t.HRuleWidth}};
  for (const TIntProp& p : ints)
    if (name == p.Name) {
      *p.Field = ReadInt32(r);
      return true;
    }
  if (name == "CellPadding") {
    t.SetCellPadding(ReadInt32(r));
  } else if (name == "BackgroundStyle") {
    t.BackgroundStyle = static_cast<TQKItemBackgroundStyle>(ReadEnum(r, kBackStyles));
  } else if (name == "Options") {
    t.Options = TQKTableOptions::FromBits(ReadSetBits(r, kTableOptions));
  } else if (name == "PrintOptions") {
    t.PrintOptions = TQKTablePrintOptions::FromBits(ReadSetBits(r, kPrintOptions));
  } else if (name == "TextRowSeparator") {
    t.TextRowSeparator = r.ReadString();
  } else if (name == "TextColSeparator") {
    t.TextColSeparator = r.ReadString();
  } else if (name == "BorderStyle") {
    t.BorderStyle = static_cast<TQKTableBorderStyle>(ReadEnum(r, kBorderStyles));
  } else if (name == "CellBorderStyle") {
    t.CellBorderStyle = static_cast<TQKTableBorderStyle>(ReadEnum(r, kBorderStyles));
  } else if (name == "VOutermostRule") {
    t.VOutermostRule = r.ReadBoolean();
  } else if (name == "HOutermostRule") {
    t.HOutermostRule = r.ReadBoolean();
  } else {
    return ReadBorder(r, name, t.VisibleBorders);
  }
  return true;
}

// A failure of `loadCell` is reported through `failed`, with `error` filled in by loadCell. Stream
// damage still throws.
bool ReadCellProp(TQKFStreamReader& r, std::string_view name, TQKTableCellData& c, const TQKFLoadDocument& loadCell,
                  std::string& error, bool& failed) {
  if (name == "Color") {
    c.Color = static_cast<TColor>(ReadColor(r));
  } else if (name == "Opacity") {
    c.Opacity = ReadInt32(r);
  } else if (name == "BorderColor") {
    c.BorderColor = static_cast<TColor>(ReadColor(r));
  } else if (name == "BorderLightColor") {
    c.BorderLightColor = static_cast<TColor>(ReadColor(r));
  } else if (name == "BestWidth") {
    c.BestWidth = ReadInt32(r);
  } else if (name == "BestHeight") {
    c.BestHeight = ReadInt32(r);
  } else if (name == "VAlign") {
    c.VAlign = static_cast<TQKCellVAlign>(ReadEnum(r, kCellVAligns));
  } else if (name == "BackgroundStyle") {
    c.BackgroundStyle = static_cast<TQKItemBackgroundStyle>(ReadEnum(r, kBackStyles));
  } else if (name == "BackgroundImageFileName") {
    c.BackgroundImageFileName = r.ReadString();
  } else if (name == "Hint") {
    c.Hint = r.ReadString();
  } else if (name == "Rotation") {
    c.Rotation = static_cast<TQKDocRotation>(ReadEnum(r, kRotations));
  } else if (name == "Tag") {
    c.Tag = r.ReadString();
  } else if (name == "Options") {
    c.Options = TQKTableCellOptions::FromBits(ReadSetBits(r, kCellOptions));
  } else if (name == "Data") {
    const std::string data = r.ReadBinary();
    // The cell is cleared first so the loaded items replace any it held. An empty result is reset
    // even when the load failed.
    c.Clear();
    if (!loadCell(c, data, error)) failed = true;
    if (c.GetItemCount() == 0) c.ResetToEmpty(0, 0, false);
  } else {
    return ReadBorder(r, name, c.VisibleBorders);
  }
  return true;
}

// Values go to rows in order from row 0, using the table's current rows. The lists therefore
// depend on "C" having built the grid first, and the writer puts them after it. A shorter list
// leaves later rows unchanged, and a longer one throws.
void ReadRowList(TQKFStreamReader& r, TQKTableItemInfo& t, int kind) {
  r.ReadExpected(vaList);
  int row = 0;
  while (!r.EndOfList()) {
    if (row >= t.RowCount()) throw EQKFStreamError("a row list is longer than the table");
    TQKTableRow& rr = t.Rows()[row++];
    if (kind == 0) {
      const int64_t v = r.ReadInteger();
      // The bounds come from the enum itself, qkcTop through qkcVDefault.
      if (v < qkcTop || v > qkcVDefault) throw EQKFStreamError("a row alignment is out of its range");
      rr.VAlign = static_cast<TQKCellVAlign>(v);
    } else if (kind == 1) {
      rr.PageBreakBefore = r.ReadBoolean();
    } else {
      rr.KeepTogether = r.ReadBoolean();
    }
  }
}

}  // namespace

std::string QKFWriteTableStream(const TQKTableItemInfo& table, const TQKFSaveDocument& saveCell) {
  TQKFStreamWriter w;
  // The signature, the class name and an empty component name head the stream; the reader checks
  // the first two.
  w.WriteRaw("TPF0");
  w.WritePropName("TQKTableSW");
  w.WritePropName("");
  WriteTableProps(w, table);
  w.WritePropName("C");
  // A zero row count ends the "C" value, because the column count and cell list follow only for a
  // non-empty grid.
  w.WriteInteger(table.RowCount());
  if (table.RowCount() > 0) {
    w.WriteInteger(table.ColCount());
    w.WriteListBegin();
    for (int r = 0; r < table.RowCount(); ++r)
      for (int c = 0; c < table.ColCount(); ++c) {
        const TQKTableCellData* cell = table.Cells(r, c);
        // Positions covered by another cell's span hold no cell and are skipped. The list
        // therefore has one entry per real cell in row-major order, which is the order the
        // reader's coverage grid expects.
        if (!cell) continue;
        w.WriteInteger(cell->ColSpan());
        w.WriteInteger(cell->RowSpan());
        WriteCellProps(w, *cell, saveCell);
        w.WriteEnd();
      }
    w.WriteEnd();
  }
  // Each row list is written only if some row differs from its default (qkcTop, false, false), and
  // then it covers every row.
  bool valign = false, pageBreak = false, keep = false;
  for (int r = 0; r < table.RowCount(); ++r) {
    valign = valign || table.Rows()[r].VAlign != qkcTop;
    pageBreak = pageBreak || table.Rows()[r].PageBreakBefore;
    keep = keep || table.Rows()[r].KeepTogether;
  }
  auto rowList = [&](const char* name, int kind) {
    w.WritePropName(name);
    w.WriteListBegin();
    for (int r = 0; r < table.RowCount(); ++r) {
      const TQKTableRow& row = table.Rows()[r];
      if (kind == 0)
        w.WriteInteger(row.VAlign);
      else
        w.WriteBoolean(kind == 1 ? row.PageBreakBefore : row.KeepTogether);
    }
    w.WriteEnd();
  };
  if (valign) rowList("RowVAlign", 0);
  if (pageBreak) rowList("RowPageBreakBefore", 1);
  if (keep) rowList("RowKeepTogether", 2);
  // Two end markers are written: the reader's property loop consumes the first, and ReadListEnd
  // consumes the second.
  w.WriteEnd();
  w.WriteEnd();
  return std::move(w.Data());
}

bool QKFReadTableStream(TQKTableItemInfo& table, std::string_view data, const TQKFLoadDocument& loadCell,
                        std::string& error) {
  // Cells are created on the table's style sheet, so without one nothing can be read.
  TQKStyle* style = table.GetQKStyle();
  if (!style) {
    error = "the table has no style sheet";
    return false;
  }
  try {
    TQKFStreamReader r(data);
    if (r.ReadBytes(4) != "TPF0") throw EQKFStreamError("the table stream does not begin with TPF0");
    if (r.ReadPropName() != "TQKTableSW") throw EQKFStreamError("the table stream is not of class TQKTableSW");
    // The component name is read and ignored.
    r.ReadPropName();
    bool sawCells = false;
    while (!r.EndOfList()) {
      const std::string name = r.ReadPropName();
      if (name.starts_with("T.")) {
        // Unknown table properties are skipped rather than refused.
        if (!ReadTableProp(r, std::string_view(name).substr(2), table)) r.SkipValue();
        continue;
      }
      if (name == "RowVAlign" || name == "RowPageBreakBefore" || name == "RowKeepTogether") {
        ReadRowList(r, table, name == "RowVAlign" ? 0 : name == "RowPageBreakBefore" ? 1 : 2);
        continue;
      }
      if (name != "C") {
        r.SkipValue();
        continue;
      }
      // A second "C" is refused instead of replacing the grid.
      if (sawCells) throw EQKFStreamError("the table stream holds two cell lists");
      sawCells = true;
      const int64_t rows = r.ReadInteger();
      if (rows < 0 || rows > kQKMaxTableRows) throw EQKFStreamError("the row count is out of range");
      // An empty table has no column count in the stream.
      if (rows == 0) {
        table.Rows().Reset(0, 0);
        continue;
      }
      const int64_t cols = r.ReadInteger();
      // Each count is bounded before the product is formed in 64 bits, so rows * cols cannot
      // overflow.
      if (cols <= 0 || cols > kQKMaxTableCols || rows * cols > kMaxStoredSlots)
        throw EQKFStreamError("the column count is out of range");
      const int nr = static_cast<int>(rows), nc = static_cast<int>(cols);
      r.ReadExpected(vaList);
      // `covered` marks positions already owned by a span. The loop visits positions row-major and
      // reads an entry only for uncovered ones, matching the writer's skipping of null positions.
      std::vector<bool> covered(static_cast<size_t>(nr) * static_cast<size_t>(nc), false);
      std::vector<TQKTableGridCell> cells;
      TCustomQKData* holder = table.Holder();
      for (int row = 0; row < nr; ++row)
        for (int col = 0; col < nc; ++col) {
          if (covered[static_cast<size_t>(row) * nc + col]) continue;
          if (r.EndOfList()) throw EQKFStreamError("Wrong end of cells list");
          const int64_t cs = r.ReadInteger(), rs = r.ReadInteger();
          if (cs < 1 || rs < 1) throw EQKFStreamError("a cell span is not positive");
          // Spans reaching past the grid are clipped. For example, in 3 columns a cell at column 2
          // with ColSpan 5 gets min(5, 3 - 2) = 1.
          const int spanC = static_cast<int>(std::min<int64_t>(cs, nc - col));
          const int spanR = static_cast<int>(std::min<int64_t>(rs, nr - row));
          for (int rr = row; rr < row + spanR; ++rr)
            for (int cc = col; cc < col + spanC; ++cc) covered[static_cast<size_t>(rr) * nc + cc] = true;
          TQKTableGridCell gc;
          gc.Row = row;
          gc.Col = col;
          gc.RowSpan = spanR;
          gc.ColSpan = spanC;
          gc.Cell = std::make_unique<TQKTableCellData>(*style, holder);
          bool failed = false;
          while (!r.EndOfList()) {
            const std::string name2 = r.ReadPropName();
            if (!name2.starts_with("c.") ||
                !ReadCellProp(r, std::string_view(name2).substr(2), *gc.Cell, loadCell, error, failed))
              r.SkipValue();
            // A failed cell load returns at once with the loader's error, without the "damaged"
            // prefix.
            if (failed) return false;
          }
          cells.push_back(std::move(gc));
        }
      // Entries left after every position is filled mean the stream holds more cells than the grid
      // has room for.
      if (!r.EndOfList()) throw EQKFStreamError("Wrong end of cells list");
      table.Rows().SetFromCells(nr, nc, std::move(cells),
                                [&] { return std::make_unique<TQKTableCellData>(*style, holder); });
    }
    r.ReadListEnd();
    return true;
  } catch (const EQKFStreamError& e) {
    error = std::string("the table stream is damaged: ") + e.what();
  } catch (const std::exception& e) {
    error = std::string("the table stream is damaged: ") + e.what();
  }
  return false;
}
