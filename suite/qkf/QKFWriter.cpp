/*
 * Turns a document into QKF text: a header line, then, for the top-level document only, its
 * document-wide records, then one record per object item or per run of like text items. Those
 * document-wide records are units, background, style templates, styles, properties and parameters,
 * stored objects, earlier markers, extra documents and layout. A record is a header line whose
 * second field counts what follows, then its lines, and for some records a closing data line in
 * binary or hexadecimal form. TWriter appends everything to one output string. Notes, table cells
 * and extra documents are written by a separate TWriter into a string of their own, which becomes
 * a data line of the enclosing record. SaveQKFToFile builds the whole string first and then puts
 * it in place through a temporary file and a rename.
 */
#include <unistd.h>

#include <fstream>
#include <unordered_set>
#include <vector>

#include "platform/CodePages.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKDocParams.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKGraphic.h"
#include "suite/model/QKItemRegistry.h"
#include "suite/model/QKLabelItem.h"
#include "suite/model/QKLabelItemQKF.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKNoteReference.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKSidenote.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTable.h"
#include "suite/qkf/QKF.h"
#include "suite/qkf/QKFLines.h"
#include "suite/qkf/QKFStyleStream.h"
#include "suite/qkf/QKFTableStream.h"

namespace {

// Writes one document level into Out; style references depend on Sheet and the name tables, which
// WriteDocument sets before any item is written.
class TWriter {
 public:
  // Keeps references only, so the settings and the output string must outlive the writer.
  TWriter(const TQKFSaveSettings& s, std::string& out) : S(s), Out(out) {}

  // `root` adds the document-wide records; a nested document gets the header line and its items
  // only.
  void WriteDocument(const TCustomQKData& doc, bool root);

 private:
  std::string Str(std::u16string_view s) const { return QKFEncodeString(s, true); }
  // An empty tag is written as 0, any other as its quoted encoded text.
  std::string Tag(const std::u16string& tag) const { return tag.empty() ? "0" : QKFQuote(Str(tag)); }
  // A text line cannot hold a NUL, CR or LF (stored strings have their line breaks
  // escaped already): any left becomes "?".
  void Line(std::string_view s) {
    // Only the bytes just appended are scanned, so earlier output, which may hold binary data, is
    // left as it is.
    const size_t at = Out.size();
    Out.append(s);
    for (size_t i = at; i < Out.size(); ++i)
      if (Out[i] == '\0' || Out[i] == '\r' || Out[i] == '\n') Out[i] = '?';
    Out.append("\r\n");
  }
  // The last line of a record: binary after a CR LF-ended line, or hexadecimal.
  void DataLine(std::string_view bytes) {
    // Binary data is a 4-byte little-endian length followed by the raw bytes, with no line end
    // after them: 300 bytes give the prefix 2C 01 00 00. Text mode writes one hexadecimal line
    // instead.
    if (S.Binary) {
      const auto n = static_cast<uint32_t>(bytes.size());
      for (int i = 0; i < 4; ++i) Out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
      Out.append(bytes);
    } else {
      Line(QKFEncodeHex(bytes));
    }
  }
  // The header's read-type field for records that end in a data line: 2 for binary output, 0 for
  // hexadecimal.
  int ReadType() const { return S.Binary ? 2 : 0; }
  // Only the low six option bits are stored.
  std::string Options(const TCustomQKItemInfo& item) const { return std::to_string(item.ItemOptions.Bits() & 0x3F); }
  // -1 marks an item that continues the previous item's paragraph; any other item has its
  // paragraph style written as a number or a name.
  std::string ParaNo(const TCustomQKItemInfo& item) const {
    if (item.SameAsPrev()) return "-1";
    return StyleRef(item.ParaNo, ParaNamed, [&](int i) { return Sheet->ParaStyles.ItemAt(i).StyleName; });
  }
  // With qkfoUseStyleNames a style is referred to by its name, unless an earlier style
  // of the sheet has the same name (a reader takes the first style of a name).
  template <class Name>
  std::string StyleRef(int32_t no, const std::vector<bool>& named, Name name) const {
    // Falls back to the number when names are off (empty table), the number is outside the table,
    // or the name occurs earlier in the sheet: with styles "Normal", "Quote", "Normal", style 2 is
    // written as 2.
    if (no < 0 || static_cast<size_t>(no) >= named.size() || !named[static_cast<size_t>(no)]) return std::to_string(no);
    return QKFQuote(Str(name(no)));
  }
  std::string TextStyleNo(int32_t no) const {
    return StyleRef(no, TextNamed, [&](int i) { return Sheet->TextStyles.ItemAt(i).StyleName; });
  }
  template <class Infos>
  static std::vector<bool> FirstOfTheirNames(const Infos& styles) {
    // True for the first style of each name, false for every later style whose name was already
    // seen.
    std::vector<bool> first(static_cast<size_t>(styles.Count()));
    std::unordered_set<std::u16string> seen;
    for (int i = 0; i < styles.Count(); ++i)
      first[static_cast<size_t>(i)] = seen.insert(styles.ItemAt(i).StyleName).second;
    return first;
  }
  // Points at the sheet of the document being written; WriteDocument sets it before any style
  // reference is made.
  const TQKStyle* Sheet = nullptr;
  std::vector<bool> TextNamed, ParaNamed;  // empty without qkfoUseStyleNames
  // A checkpoint record: a header with the tag and the raise-event and persistent flags, then one
  // line with the name; it precedes the item it belongs to.
  void Checkpoint(const TQKCPInfo& cp) {
    Line("-2 1 0 0 0 " + Tag(cp.Tag) + " " + std::to_string(cp.RaiseEvent ? 1 : 0) + " " +
         std::to_string(cp.Persistent ? 1 : 0));
    Line(Str(cp.Name));
  }
  void DocData(int kind, std::string_view name, const std::string& data) {
    // A -9 record of two lines, the name and then the data line; `kind` in the last header field
    // tells what the data holds.
    Line("-9 2 0 0 " + std::to_string(ReadType()) + " 0 " + std::to_string(kind));
    Line(name);
    DataLine(data);
  }
  // A template without an id draws it here, so that the styles' references written
  // after it name it.
  void WriteStyleTemplates(TQKStyleTemplateCollection& templates) {
    for (int i = 0; i < templates.Count(); ++i) templates[i].Id();
    // With names only, a kind 11 record lists a name line and an id line per template, so three
    // templates give "-9 6 0 0 0 0 11"; otherwise the full templates are stored as kind 10 data.
    if (!QKFHas(S.Options, qkfoSaveStyleTemplatesOnlyNames)) {
      DocData(10, "QKStyle", QKFWriteStyleTemplates(templates));
      return;
    }
    Line("-9 " + std::to_string(2 * templates.Count()) + " 0 0 0 0 11");
    for (int i = 0; i < templates.Count(); ++i) {
      Line(Str(templates[i].Name));
      Line(std::to_string(templates[i].PeekId()));
    }
  }
  std::vector<std::string> ExtraLines(const TCustomQKItemInfo& item) const;
  void WriteBackground();
  static std::string LayoutBlock(const TQKLayoutInfo& l);
  void WriteTextRun(const TCustomQKData& doc, int first, int last);
  // One object record before it is written: the header's tail, the data lines and the
  // object's data (the last line, binary or hexadecimal).
  struct TObjectRecord {
    std::string Tail;
    std::vector<std::string> Lines;
    // When set, the header count includes the data line and the read type follows the output mode;
    // otherwise the read type is 0.
    bool HasData = false;
    std::string Data;
  };
  void LabelRecord(const TQKLabelItemInfo& label, TObjectRecord& rec);
  bool BoxRecord(const TCustomQKItemInfo& item, TObjectRecord& rec);
  void WriteObject(const TCustomQKData& doc, int i);
  // The nested writer shares the settings but has its own sheet and name tables and writes into a
  // fresh string, so this writer's state and output are untouched.
  std::string SubDocument(const TCustomQKData& doc) {
    std::string nested;
    TWriter w(S, nested);
    w.WriteDocument(doc, false);
    return nested;
  }

  const TQKFSaveSettings& S;
  std::string& Out;
};

// Lists extra properties as name=value lines, leaving out values equal to those of a newly created
// item of the same style; when no such item can be created, every set value is written. Integer
// properties are numbered from 1, string properties from 2 (the string table's first entry is
// passed over), and empty strings are never written.
std::vector<std::string> TWriter::ExtraLines(const TCustomQKItemInfo& item) const {
  std::vector<std::string> lines;
  std::unique_ptr<TCustomQKItemInfo> fresh = CreateItemOfStyle(item.StyleNo);
  if (!item.GetHint().empty()) lines.push_back("hint=" + Str(item.GetHint()));
  for (size_t i = 0; i < std::size(kQKFExtraIntPropNames); ++i) {
    const auto p = static_cast<TQKExtraItemProperty>(i + 1);
    int32_t v = 0, def = 0;
    if (!item.GetExtraIntProperty(p, v)) continue;
    if (fresh && fresh->GetExtraIntProperty(p, def) && def == v) continue;
    lines.push_back(std::string(kQKFExtraIntPropNames[i]) + "=" + std::to_string(v));
  }
  for (size_t i = 1; i < std::size(kQKFExtraStrPropNames); ++i) {
    const auto p = static_cast<TQKExtraItemStrProperty>(i + 1);
    std::u16string v, def;
    if (!item.GetExtraStrProperty(p, v) || v.empty()) continue;
    if (fresh && fresh->GetExtraStrProperty(p, def) && def == v) continue;
    lines.push_back(std::string(kQKFExtraStrPropNames[i]) + "=" + Str(v));
  }
  // Label kinds add their own settings, each only when it differs from the plain value; sidenotes
  // also write their box values, again only where they differ from a fresh item.
  if (auto* label = dynamic_cast<const TQKLabelItemInfo*>(&item)) {
    if (label->RemoveInternalLeading) lines.push_back("removeinternalleading=1");
    if (auto* note = dynamic_cast<const TCustomQKNoteItemInfo*>(label); note && !note->FormatString.empty())
      lines.push_back("format=" + Str(note->FormatString));
    if (auto* field = dynamic_cast<const TCustomQKPageNumberItemInfo*>(label);
        field && field->NumberType != qkpntDefault)
      lines.push_back("pagenumbertype=" + std::to_string(field->NumberType));
    if (dynamic_cast<const TQKSidenoteItemInfo*>(label)) {
      for (const TQKFBoxName& b : kQKFBoxNames) {
        int32_t v = 0, def = 0;
        if (!label->GetExtraIntPropertyEx(b.Id, v)) continue;
        if (fresh && fresh->GetExtraIntPropertyEx(b.Id, def) && def == v) continue;
        lines.push_back(std::string("box") + b.Name + "=" + std::to_string(v));
      }
    }
  }
  if (auto* marker = dynamic_cast<const TQKMarkerItemInfo*>(&item); marker && marker->NoHTMLImageSize)
    lines.push_back("nohtmlsize=1");
  if (auto* bullet = dynamic_cast<const TQKBulletItemInfo*>(&item)) {
    if (bullet->NoHTMLImageSize) lines.push_back("nohtmlsize=1");
    if (!bullet->Alt.empty()) lines.push_back("alt=" + Str(bullet->Alt));
  }
  return lines;
}

// The style and the document colour; with a bitmap also its class name and data.
void TWriter::WriteBackground() {
  // Without a bitmap the -7 record has no lines and -1 in its third field; with one it has a
  // class-name line and a data line.
  const std::string tail =
      " " + std::to_string(S.BackgroundStyle) + " " + std::to_string(static_cast<int32_t>(S.Color));
  auto* bitmap = dynamic_cast<const TQKGraphic*>(S.BackgroundBitmap);
  if (!bitmap) {
    Line("-7 0 -1 0 0 0" + tail);
    return;
  }
  Line("-7 2 0 0 " + std::to_string(ReadType()) + " 0" + tail);
  Line(bitmap->ClassName());
  const std::vector<uint8_t> bytes = bitmap->SaveToBytes();
  DataLine(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Kind 0 (the full layout), the size of the rest, the margins, text widths and
// direction, then where the part begins and ends; little-endian 32-bit integers.
std::string TWriter::LayoutBlock(const TQKLayoutInfo& l) {
  // The size field is 25 + 16 = 41: six integers (24 bytes) plus the direction byte make 25, and
  // the four part integers add 16, so the whole block is 49 bytes.
  std::string b;
  auto put = [&b](int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
  };
  put(0);
  put(25 + 16);
  for (int32_t v : {l.LeftMargin, l.RightMargin, l.TopMargin, l.BottomMargin, l.MinTextWidth, l.MaxTextWidth}) put(v);
  b.push_back(static_cast<char>(l.BiDiMode));
  for (int32_t v : {l.FirstParaAborted, l.LastParaAborted, l.FirstMarkerListNo, l.FirstMarkerLevel}) put(v);
  return b;
}

// Writes a run of text items under one header whose count is the number of items. In binary mode
// Unicode text is written raw, each text followed by the two bytes 29 20 (U+2029). In text mode
// Unicode becomes one hexadecimal line per item and 8-bit text one plain line per item.
void TWriter::WriteTextRun(const TCustomQKData& doc, int first, int last) {
  const TCustomQKItemInfo& head = doc.GetItem(first);
  const bool unicode = head.ItemOptions.Has(qkioUnicode);
  std::vector<std::u16string> texts;
  // Raw output is kept only while no text contains NUL or U+2029, which would be taken for a
  // separator; one such character switches the whole run to hexadecimal lines.
  bool rawUnicode = unicode && S.Binary;
  for (int i = first; i <= last; ++i) {
    texts.push_back(unicode ? doc.GetItemTextW(i) : std::u16string());
    if (rawUnicode)
      for (char16_t c : texts.back())
        if (c == 0 || c == 0x2029) rawUnicode = false;
  }
  // Read type 3 marks hexadecimal UTF-16 lines; raw Unicode and 8-bit text both use 0.
  const int readType = unicode && !rawUnicode ? 3 : 0;
  std::string header = TextStyleNo(head.StyleNo) + " " + std::to_string(last - first + 1) + " " + ParaNo(head) + " " +
                       Options(head) + " " + std::to_string(readType) + " " + Tag(head.GetTag());
  // A hint adds a quoted seventh field to the header.
  if (!head.GetHint().empty()) header += " " + QKFQuote(Str(head.GetHint()));
  Line(header);
  if (rawUnicode) {
    for (const std::u16string& t : texts) {
      Out.append(QKFUtf16Bytes(t));
      Out.append("\x29\x20", 2);
    }
    return;
  }
  for (int i = first; i <= last; ++i) {
    if (unicode) {
      Line(QKFEncodeHex(QKFUtf16Bytes(texts[static_cast<size_t>(i - first)])));
      continue;
    }
    // NUL, CR and LF in 8-bit text become "?" so that each item stays one line.
    std::string raw = doc.GetItemTextR(i);
    for (char& c : raw)
      if (c == '\0' || c == '\r' || c == '\n') c = '?';
    Line(raw);
  }
}

// Fields, sequences, notes and note references: the label's own lines, the kind's
// lines around them, then the extra properties; a note's document is its data.
void TWriter::LabelRecord(const TQKLabelItemInfo& label, TObjectRecord& rec) {
  // The tail is the vertical alignment. Notes give the four label lines, reset and start, and
  // their document as data (empty when the note has none). Sequences give name, number type, reset
  // and start before the label lines; note references give only the label lines; other fields put
  // their text first. The item text, a sequence's format and the extra properties follow in every
  // case.
  rec.Tail = " " + std::to_string(label.VAlign);
  const std::string labelLines[4] = {std::to_string(label.TextStyleNo()), std::to_string(label.MinWidth()),
                                     std::to_string(label.Alignment()),
                                     label.ProtectTextStyleNo ? "protect" : "no-protect"};
  std::vector<std::string>& lines = rec.Lines;
  if (auto* note = dynamic_cast<const TCustomQKNoteItemInfo*>(&label)) {
    lines.assign(labelLines, labelLines + 4);
    lines.push_back(note->Reset ? "1" : "0");
    lines.push_back(std::to_string(note->StartFrom));
    rec.HasData = true;
    if (note->Document()) rec.Data = SubDocument(*note->Document());
  } else if (auto* seq = dynamic_cast<const TQKSeqItemInfo*>(&label)) {
    lines = {Str(seq->SeqName), std::to_string(seq->NumberType()), seq->Reset ? "1" : "0",
             std::to_string(seq->StartFrom)};
    lines.insert(lines.end(), labelLines, labelLines + 4);
  } else if (dynamic_cast<const TQKNoteReferenceItemInfo*>(&label)) {
    lines.assign(labelLines, labelLines + 4);
  } else {
    lines.push_back(Str(label.Text()));
    lines.insert(lines.end(), labelLines, labelLines + 4);
  }
  lines.push_back(label.ItemText);
  if (auto* seq = dynamic_cast<const TQKSeqItemInfo*>(&label); seq && !rec.HasData)
    lines.push_back(Str(seq->FormatString));
  const std::vector<std::string> extra = ExtraLines(label);
  lines.insert(lines.end(), extra.begin(), extra.end());
}

// Pictures, tables, controls and image-list items: the name first, the class name of
// a stored object, the extra properties, then the object's data. False for an item
// that is not valid (nothing is written).
bool TWriter::BoxRecord(const TCustomQKItemInfo& item, TObjectRecord& rec) {
  // The name comes first, with its line breaks escaped so it stays one line.
  rec.Lines.push_back(EscapeLineBreaks(item.ItemText.str()));
  if (auto* g = dynamic_cast<const TQKGraphicItemInfo*>(&item)) {
    auto* pic = dynamic_cast<const TQKGraphic*>(g->Image.get());
    if (!pic) return false;  // a picture without a picture
    rec.Tail = " " + std::to_string(g->VAlign);
    rec.Lines.push_back(pic->ClassName());
    rec.HasData = true;
    const std::vector<uint8_t> bytes = pic->SaveToBytes();
    rec.Data.assign(bytes.begin(), bytes.end());
  } else if (auto* table = dynamic_cast<const TQKTableItemInfo*>(&item)) {
    rec.HasData = true;
    // A table has no class-name line and an empty tail; each cell's document is written as a
    // nested document inside the table stream.
    rec.Data = QKFWriteTableStream(*table, [this](const TCustomQKData& cell) { return SubDocument(cell); });
  } else if (auto* control = dynamic_cast<const TQKControlItemInfo*>(&item)) {
    if (control->ControlData.empty()) return false;  // no stored control
    rec.Tail = " " + std::to_string(control->VAlign);
    rec.Lines.push_back(control->ControlClassName);
    rec.HasData = true;
    rec.Data = control->ControlData;
  } else if (auto* bullet = dynamic_cast<const TQKBulletItemInfo*>(&item)) {
    // The vertical alignment goes with the extra properties ("valign").
    rec.Tail = " " + std::to_string(bullet->ImageListTag) + " " + std::to_string(bullet->ImageIndex);
    // A hotspot adds its hot image index as a third tail field.
    if (auto* hotspot = dynamic_cast<const TQKHotspotItemInfo*>(bullet))
      rec.Tail += " " + std::to_string(hotspot->HotImageIndex);
  } else {
    return false;
  }
  const std::vector<std::string> extra = ExtraLines(item);
  rec.Lines.insert(rec.Lines.end(), extra.begin(), extra.end());
  return true;
}

// The kind decides the tail, lines and data, and the header is assembled last because its count
// depends on them. A picture with two extra lines has name, class name, two extras and data, so
// its count is 5. An item no branch accepts writes nothing.
void TWriter::WriteObject(const TCustomQKData& doc, int i) {
  const TCustomQKItemInfo& item = doc.GetItem(i);
  TObjectRecord rec;
  if (auto* br = dynamic_cast<const TQKBreakItemInfo*>(&item)) {
    rec.Tail = " " + std::to_string(static_cast<int32_t>(br->Color)) + " " + std::to_string(br->Style) + " " +
               std::to_string(br->LineWidth);
    rec.Lines = ExtraLines(item);
  } else if (auto* marker = dynamic_cast<const TQKMarkerItemInfo*>(&item)) {
    rec.Tail = " " + std::to_string(marker->ListNo) + " " + std::to_string(marker->Level) + " " +
               std::to_string(marker->StartFrom) + " " + (marker->Reset ? "1" : "0");
    rec.Lines = ExtraLines(item);
  } else if (auto* tab = dynamic_cast<const TQKTabItemInfo*>(&item)) {
    // A tab has only its text style in the tail and no lines.
    rec.Tail = " " + std::to_string(tab->FTextStyleNo);
  } else if (auto* label = dynamic_cast<const TQKLabelItemInfo*>(&item)) {
    LabelRecord(*label, rec);
  } else if (!BoxRecord(item, rec)) {
    return;
  }
  const int readType = rec.HasData ? ReadType() : 0;
  const size_t count = rec.Lines.size() + (rec.HasData ? 1 : 0);
  Line(std::to_string(item.StyleNo) + " " + std::to_string(count) + " " + ParaNo(item) + " " + Options(item) + " " +
       std::to_string(readType) + " " + Tag(item.GetTag()) + rec.Tail);
  for (const std::string& l : rec.Lines) Line(l);
  if (rec.HasData) DataLine(rec.Data);
}

void TWriter::WriteDocument(const TCustomQKData& doc, bool root) {
  // An empty document without a pending checkpoint writes nothing, not even the header line.
  if (doc.GetItemCount() == 0 && !doc.NotAddedCP()) return;
  Line("-8 1 3 1");
  const TQKStyle& sheet = doc.GetQKStyle();
  Sheet = &sheet;
  if (QKFHas(S.Options, qkfoUseStyleNames)) {
    TextNamed = FirstOfTheirNames(sheet.TextStyles);
    ParaNamed = FirstOfTheirNames(sheet.ParaStyles);
  }
  if (root) {
    // A twips document is marked by a kind 9 record holding the value 1.
    if (sheet.Units == qkstuTwips) {
      Line("-9 1 0 0 0 0 9");
      Line("1");
    }
    if (QKFHas(S.Options, qkfoSaveBack)) WriteBackground();
    // Style templates go before the text and paragraph styles, whose references name template ids,
    // and only when both style kinds are saved.
    if (QKFHas(S.Options, qkfoSaveTextStyles) && QKFHas(S.Options, qkfoSaveParaStyles) && doc.UseStyleTemplates &&
        sheet.StyleTemplates.Count() > 0)
      WriteStyleTemplates(const_cast<TQKStyleTemplateCollection&>(sheet.StyleTemplates));
    if (QKFHas(S.Options, qkfoSaveTextStyles)) DocData(1, "QKStyle", QKFWriteTextStyles(sheet.TextStyles));
    if (QKFHas(S.Options, qkfoSaveParaStyles)) {
      DocData(2, "QKStyle", QKFWriteParaStyles(sheet.ParaStyles));
      DocData(4, "QKStyle", QKFWriteListStyles(sheet.ListStyles));
    }
    // Document properties take one line each (kind 5) and the document parameters write their own
    // lines (kind 7); each record is written only when it has lines.
    if (QKFHas(S.Options, qkfoSaveDocProperties)) {
      if (!doc.DocProperties.empty()) {
        Line("-9 " + std::to_string(doc.DocProperties.size()) + " 0 0 0 0 5");
        for (const std::u16string& p : doc.DocProperties) Line(Str(p));
      }
      auto* params = const_cast<TCustomQKData&>(doc).GetDocParameters(false);
      if (params) {
        const std::vector<std::string> lines = params->GetQKFLines();
        if (!lines.empty()) {
          Line("-9 " + std::to_string(lines.size()) + " 0 0 0 0 7");
          for (const std::string& l : lines) Line(l);
        }
      }
    }
    if (QKFHas(S.Options, qkfoSaveDocObjects) && !S.DocObjects.empty()) DocData(12, "", S.DocObjects);
    // A document that continues an earlier part keeps that part's markers.
    const TQKMarkerList* prev = const_cast<TCustomQKData&>(doc).PrevMarkerListSlot().get();
    if (QKFHas(S.Options, qkfoSaveLayout) && prev && prev->Count() > 0)
      DocData(6, "", prev->SaveToBytes(prev->Count(), false));
    // Missing or empty extra documents are left out; each remaining one is a nested document named
    // by the record's name line.
    for (const auto& [name, extra] : S.ExtraDocuments) {
      if (!extra || extra->GetItemCount() == 0) continue;
      DocData(8, Str(name), SubDocument(*extra));
    }
    // The layout block is the last document-wide record.
    if (QKFHas(S.Options, qkfoSaveLayout) && S.Layout.Loaded) DocData(3, "", LayoutBlock(S.Layout));
  }
  const int n = doc.GetItemCount();
  // Each item's checkpoint record goes before it; object items are written one at a time, text
  // items are grouped into runs.
  for (int i = 0; i < n;) {
    const TCustomQKItemInfo& item = doc.GetItem(i);
    if (item.GetCheckpoint()) Checkpoint(*item.GetCheckpoint());
    if (!item.IsText()) {
      WriteObject(doc, i);
      ++i;
      continue;
    }
    int last = i;
    // A run takes the following text items that match the first in style, paragraph style,
    // options, tag and hint. It stops at an item that continues the previous paragraph or carries
    // a checkpoint, since one header cannot express either. An item that itself continues a
    // paragraph is written alone. Three matching items give one record with count 3.
    if (!item.SameAsPrev()) {
      while (last + 1 < n) {
        const TCustomQKItemInfo& next = doc.GetItem(last + 1);
        if (!next.IsText() || next.SameAsPrev() || next.GetCheckpoint() || next.StyleNo != item.StyleNo ||
            next.ParaNo != item.ParaNo || next.ItemOptions.Bits() != item.ItemOptions.Bits() ||
            next.GetTag() != item.GetTag() || next.GetHint() != item.GetHint())
          break;
        ++last;
      }
    }
    WriteTextRun(doc, i, last);
    i = last + 1;
  }
  // A checkpoint not attached to any item is written last.
  if (const TQKCPInfo* cp = doc.NotAddedCP()) Checkpoint(*cp);
}

}  // namespace

// Returns the whole top-level document, document-wide records included, as one string.
std::string SaveQKFToString(const TCustomQKData& doc, const TQKFSaveSettings& settings) {
  std::string out;
  TWriter w(settings, out);
  w.WriteDocument(doc, true);
  return out;
}

// Writes the data to a temporary file named after the target plus the process id, then renames it
// onto the target, so the target is not touched until all data is written. On any failure the
// temporary file is removed and `error` names the step that failed.
bool SaveQKFToFile(const TCustomQKData& doc, const std::filesystem::path& fileName, const TQKFSaveSettings& settings,
                   std::string& error) {
  const std::string data = SaveQKFToString(doc, settings);
  std::filesystem::path tmp = fileName;
  tmp += ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + tmp.string();
      return false;
    }
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // close() flushes the stream, so a failed write can show in its state only after this call.
    out.close();
    if (!out) {
      error = "cannot write " + tmp.string();
      std::filesystem::remove(tmp);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, fileName, ec);
  if (ec) {
    error = "cannot rename " + tmp.string() + " to " + fileName.string() + ": " + ec.message();
    // The error_code overload keeps a failed clean-up from throwing or replacing the message
    // already set.
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}
