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

class TWriter {
 public:
  TWriter(const TQKFSaveSettings& s, std::string& out) : S(s), Out(out) {}

  void WriteDocument(const TCustomQKData& doc, bool root);

 private:
  std::string Str(std::u16string_view s) const { return QKFEncodeString(s, true); }
  std::string Tag(const std::u16string& tag) const { return tag.empty() ? "0" : QKFQuote(Str(tag)); }
  // A text line cannot hold a NUL, CR or LF (stored strings have their line breaks
  // escaped already): any left becomes "?".
  void Line(std::string_view s) {
    const size_t at = Out.size();
    Out.append(s);
    for (size_t i = at; i < Out.size(); ++i)
      if (Out[i] == '\0' || Out[i] == '\r' || Out[i] == '\n') Out[i] = '?';
    Out.append("\r\n");
  }
  // The last line of a record: binary after a CR LF-ended line, or hexadecimal.
  void DataLine(std::string_view bytes) {
    if (S.Binary) {
      const auto n = static_cast<uint32_t>(bytes.size());
      for (int i = 0; i < 4; ++i) Out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
      Out.append(bytes);
    } else {
      Line(QKFEncodeHex(bytes));
    }
  }
  int ReadType() const { return S.Binary ? 2 : 0; }
  std::string Options(const TCustomQKItemInfo& item) const { return std::to_string(item.ItemOptions.Bits() & 0x3F); }
  std::string ParaNo(const TCustomQKItemInfo& item) const {
    if (item.SameAsPrev()) return "-1";
    return StyleRef(item.ParaNo, ParaNamed, [&](int i) { return Sheet->ParaStyles.ItemAt(i).StyleName; });
  }
  // With qkfoUseStyleNames a style is referred to by its name, unless an earlier style
  // of the sheet has the same name (a reader takes the first style of a name).
  template <class Name>
  std::string StyleRef(int32_t no, const std::vector<bool>& named, Name name) const {
    if (no < 0 || static_cast<size_t>(no) >= named.size() || !named[static_cast<size_t>(no)]) return std::to_string(no);
    return QKFQuote(Str(name(no)));
  }
  std::string TextStyleNo(int32_t no) const {
    return StyleRef(no, TextNamed, [&](int i) { return Sheet->TextStyles.ItemAt(i).StyleName; });
  }
  template <class Infos>
  static std::vector<bool> FirstOfTheirNames(const Infos& styles) {
    std::vector<bool> first(static_cast<size_t>(styles.Count()));
    std::unordered_set<std::u16string> seen;
    for (int i = 0; i < styles.Count(); ++i)
      first[static_cast<size_t>(i)] = seen.insert(styles.ItemAt(i).StyleName).second;
    return first;
  }
  const TQKStyle* Sheet = nullptr;
  std::vector<bool> TextNamed, ParaNamed;  // empty without qkfoUseStyleNames
  void Checkpoint(const TQKCPInfo& cp) {
    Line("-2 1 0 0 0 " + Tag(cp.Tag) + " " + std::to_string(cp.RaiseEvent ? 1 : 0) + " " +
         std::to_string(cp.Persistent ? 1 : 0));
    Line(Str(cp.Name));
  }
  void DocData(int kind, std::string_view name, const std::string& data) {
    Line("-9 2 0 0 " + std::to_string(ReadType()) + " 0 " + std::to_string(kind));
    Line(name);
    DataLine(data);
  }
  // A template without an id draws it here, so that the styles' references written
  // after it name it.
  void WriteStyleTemplates(TQKStyleTemplateCollection& templates) {
    for (int i = 0; i < templates.Count(); ++i) templates[i].Id();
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
  void WriteTextRun(const TCustomQKData& doc, int first, int last);
  void WriteObject(const TCustomQKData& doc, int i);
  std::string SubDocument(const TCustomQKData& doc) {
    std::string nested;
    TWriter w(S, nested);
    w.WriteDocument(doc, false);
    return nested;
  }

  const TQKFSaveSettings& S;
  std::string& Out;
};

std::vector<std::string> TWriter::ExtraLines(const TCustomQKItemInfo& item) const {
  std::vector<std::string> lines;
  std::unique_ptr<TCustomQKItemInfo> fresh = CreateItemOfStyle(item.StyleNo);
  if (!item.Hint.empty()) lines.push_back("hint=" + Str(item.Hint.Get()));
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
  return lines;
}

void TWriter::WriteTextRun(const TCustomQKData& doc, int first, int last) {
  const TCustomQKItemInfo& head = doc.GetItem(first);
  const bool unicode = head.ItemOptions.Has(qkioUnicode);
  std::vector<std::u16string> texts;
  bool rawUnicode = unicode && S.Binary;
  for (int i = first; i <= last; ++i) {
    texts.push_back(unicode ? doc.GetItemTextW(i) : std::u16string());
    if (rawUnicode)
      for (char16_t c : texts.back())
        if (c == 0 || c == 0x2029) rawUnicode = false;
  }
  const int readType = unicode && !rawUnicode ? 3 : 0;
  std::string header = TextStyleNo(head.StyleNo) + " " + std::to_string(last - first + 1) + " " + ParaNo(head) + " " +
                       Options(head) + " " + std::to_string(readType) + " " + Tag(head.Tag);
  if (!head.Hint.empty()) header += " " + QKFQuote(Str(head.Hint.Get()));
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
    std::string raw = doc.GetItemTextR(i);
    for (char& c : raw)
      if (c == '\0' || c == '\r' || c == '\n') c = '?';
    Line(raw);
  }
}

void TWriter::WriteObject(const TCustomQKData& doc, int i) {
  const TCustomQKItemInfo& item = doc.GetItem(i);
  std::string tail;
  std::vector<std::string> lines;
  std::string data;
  bool hasData = false;
  int readType = 0;
  const std::string name = EscapeLineBreaks(item.ItemText.str());
  if (auto* br = dynamic_cast<const TQKBreakItemInfo*>(&item)) {
    tail = " " + std::to_string(static_cast<int32_t>(br->Color)) + " " + std::to_string(br->Style) + " " +
           std::to_string(br->LineWidth);
    lines = ExtraLines(item);
  } else if (auto* marker = dynamic_cast<const TQKMarkerItemInfo*>(&item)) {
    tail = " " + std::to_string(marker->ListNo) + " " + std::to_string(marker->Level) + " " +
           std::to_string(marker->StartFrom) + " " + (marker->Reset ? "1" : "0");
    lines = ExtraLines(item);
  } else if (auto* tab = dynamic_cast<const TQKTabItemInfo*>(&item)) {
    tail = " " + std::to_string(tab->FTextStyleNo);
  } else if (auto* label = dynamic_cast<const TQKLabelItemInfo*>(&item)) {
    tail = " " + std::to_string(label->VAlign);
    const std::string labelLines[4] = {std::to_string(label->TextStyleNo()), std::to_string(label->MinWidth()),
                                       std::to_string(label->Alignment()),
                                       label->ProtectTextStyleNo ? "protect" : "no-protect"};
    const std::vector<std::string> extra = ExtraLines(item);
    if (auto* note = dynamic_cast<const TCustomQKNoteItemInfo*>(label)) {
      lines.assign(labelLines, labelLines + 4);
      lines.push_back(note->Reset ? "1" : "0");
      lines.push_back(std::to_string(note->StartFrom));
      lines.push_back(item.ItemText);
      lines.insert(lines.end(), extra.begin(), extra.end());
      hasData = true;
      readType = ReadType();
      if (note->Document()) data = SubDocument(*note->Document());
    } else if (auto* seq = dynamic_cast<const TQKSeqItemInfo*>(label)) {
      lines = {Str(seq->SeqName), std::to_string(seq->NumberType()), seq->Reset ? "1" : "0",
               std::to_string(seq->StartFrom)};
      lines.insert(lines.end(), labelLines, labelLines + 4);
      lines.push_back(item.ItemText);
      lines.push_back(Str(seq->FormatString));
      lines.insert(lines.end(), extra.begin(), extra.end());
    } else if (dynamic_cast<const TQKNoteReferenceItemInfo*>(label)) {
      lines.assign(labelLines, labelLines + 4);
      lines.push_back(item.ItemText);
      lines.insert(lines.end(), extra.begin(), extra.end());
    } else {
      lines.push_back(Str(label->Text()));
      lines.insert(lines.end(), labelLines, labelLines + 4);
      lines.push_back(item.ItemText);
      lines.insert(lines.end(), extra.begin(), extra.end());
    }
  } else if (auto* g = dynamic_cast<const TQKGraphicItemInfo*>(&item)) {
    auto* pic = dynamic_cast<const TQKGraphic*>(g->Image.get());
    if (!pic) return;  // a picture without a picture is not a valid item
    tail = " " + std::to_string(g->VAlign);
    lines.push_back(name);
    lines.push_back(pic->ClassName());
    const std::vector<std::string> extra = ExtraLines(item);
    lines.insert(lines.end(), extra.begin(), extra.end());
    hasData = true;
    readType = ReadType();
    const std::vector<uint8_t> bytes = pic->SaveToBytes();
    data.assign(bytes.begin(), bytes.end());
  } else if (auto* table = dynamic_cast<const TQKTableItemInfo*>(&item)) {
    lines.push_back(name);
    const std::vector<std::string> extra = ExtraLines(item);
    lines.insert(lines.end(), extra.begin(), extra.end());
    hasData = true;
    readType = ReadType();
    data = QKFWriteTableStream(*table, [this](const TCustomQKData& cell) { return SubDocument(cell); });
  } else {
    return;  // controls and image-list items need a toolkit this build does not have
  }
  const size_t count = lines.size() + (hasData ? 1 : 0);
  Line(std::to_string(item.StyleNo) + " " + std::to_string(count) + " " + ParaNo(item) + " " + Options(item) + " " +
       std::to_string(readType) + " " + Tag(item.Tag) + tail);
  for (const std::string& l : lines) Line(l);
  if (!hasData) return;
  if (readType == 2) {
    const auto n = static_cast<uint32_t>(data.size());
    for (int k = 0; k < 4; ++k) Out.push_back(static_cast<char>((n >> (8 * k)) & 0xFF));
    Out.append(data);
  } else {
    Line(QKFEncodeHex(data));
  }
}

void TWriter::WriteDocument(const TCustomQKData& doc, bool root) {
  if (doc.GetItemCount() == 0 && !doc.NotAddedCP()) return;
  Line("-8 1 3 1");
  const TQKStyle& sheet = doc.GetQKStyle();
  Sheet = &sheet;
  if (QKFHas(S.Options, qkfoUseStyleNames)) {
    TextNamed = FirstOfTheirNames(sheet.TextStyles);
    ParaNamed = FirstOfTheirNames(sheet.ParaStyles);
  }
  if (root) {
    if (sheet.Units == qkstuTwips) {
      Line("-9 1 0 0 0 0 9");
      Line("1");
    }
    if (QKFHas(S.Options, qkfoSaveBack))
      Line("-7 0 -1 0 0 0 " + std::to_string(bsNoBitmap) + " " + std::to_string(static_cast<int32_t>(S.Color)));
    if (QKFHas(S.Options, qkfoSaveTextStyles) && QKFHas(S.Options, qkfoSaveParaStyles) && doc.UseStyleTemplates &&
        sheet.StyleTemplates.Count() > 0)
      WriteStyleTemplates(const_cast<TQKStyleTemplateCollection&>(sheet.StyleTemplates));
    if (QKFHas(S.Options, qkfoSaveTextStyles)) DocData(1, "QKStyle", QKFWriteTextStyles(sheet.TextStyles));
    if (QKFHas(S.Options, qkfoSaveParaStyles)) {
      DocData(2, "QKStyle", QKFWriteParaStyles(sheet.ParaStyles));
      DocData(4, "QKStyle", QKFWriteListStyles(sheet.ListStyles));
    }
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
    for (const auto& [name, extra] : S.ExtraDocuments) {
      if (!extra || extra->GetItemCount() == 0) continue;
      DocData(8, Str(name), SubDocument(*extra));
    }
  }
  const int n = doc.GetItemCount();
  for (int i = 0; i < n;) {
    const TCustomQKItemInfo& item = doc.GetItem(i);
    if (item.Checkpoint) Checkpoint(*item.Checkpoint);
    if (!item.IsText()) {
      WriteObject(doc, i);
      ++i;
      continue;
    }
    int last = i;
    if (!item.SameAsPrev()) {
      while (last + 1 < n) {
        const TCustomQKItemInfo& next = doc.GetItem(last + 1);
        if (!next.IsText() || next.SameAsPrev() || next.Checkpoint || next.StyleNo != item.StyleNo ||
            next.ParaNo != item.ParaNo || next.ItemOptions.Bits() != item.ItemOptions.Bits() || next.Tag != item.Tag ||
            next.Hint != item.Hint)
          break;
        ++last;
      }
    }
    WriteTextRun(doc, i, last);
    i = last + 1;
  }
  if (const TQKCPInfo* cp = doc.NotAddedCP()) Checkpoint(*cp);
}

}  // namespace

std::string SaveQKFToString(const TCustomQKData& doc, const TQKFSaveSettings& settings) {
  std::string out;
  TWriter w(settings, out);
  w.WriteDocument(doc, true);
  return out;
}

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
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}
