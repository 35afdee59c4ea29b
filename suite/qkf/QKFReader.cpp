/*
 * Reads the line-based QKF format into a document. A TReader uses TQKFLineReader to alternate
 * between header lines, parsed into THeader, and the number of data lines that header announces.
 * Each record becomes a text item, an object item built from its lines, or a document-level record
 * (version, document data, background, checkpoint) that changes the style sheet, the load result
 * or the pending checkpoint. AddItem appends every item and decides whether it continues the
 * previous paragraph. Style references are checked against the sheet, or first passed through the
 * context's mappings that insertion fills. Notes, table cells and extra documents are read
 * recursively through QKFReadStream with the shared context, within a depth limit. Markers and
 * note references are renumbered at the end of every read, including a failed one.
 */
#include "suite/qkf/QKFReader.h"

#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/CodePages.h"
#include "platform/Numbers.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKGrHandler.h"
#include "suite/model/QKItemRegistry.h"
#include "suite/model/QKLabelItem.h"
#include "suite/model/QKLabelItemQKF.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKMarkerQKF.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKNoteReference.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKSeqItemList.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKStyleMerge.h"
#include "suite/model/QKTable.h"
#include "suite/model/QKTextStorage.h"
#include "suite/qkf/QKFComponentStream.h"
#include "suite/qkf/QKFLines.h"
#include "suite/qkf/QKFStyleStream.h"
#include "suite/qkf/QKFTableStream.h"

namespace {

// Nested documents (notes, cells, extra documents) deeper than this are refused.
constexpr int kMaxNesting = 32;
// Items of a document-object collection beyond this refuse the record.
constexpr int kMaxDocObjects = 65536;
// Files larger than this are not read.
constexpr uintmax_t kMaxQKFFileBytes = uintmax_t{1} << 31;

// rstSkip counts the data lines of a record of unknown kind without interpreting them.
enum TReadState { rstHeader, rstData, rstSkip };

// Holds one record's header fields plus what its data lines gather. ParseHeader resets it for each
// header; DataRead counts the data lines consumed so far, and ExtraValue holds a document-data
// record's kind.
struct THeader {
  int32_t StyleNo = 0;
  int32_t DataCount = 0;
  int32_t ParaNo = 0;
  int32_t ReadType = 0;
  int32_t ExtraValue = 0;
  int32_t DataRead = 0;
  TQKItemOptions Options;
  std::u16string Tag;
  std::u16string Hint;
  bool RaiseEvent = false;
  bool Persistent = false;
  bool StyleQuoted = false;
  std::unique_ptr<TCustomQKItemInfo> Item;
  // Object records: the stored name, the picture class, the object's data.
  std::string Name;
  std::string ClassName;
  bool HasData = false;
  std::string Data;
  bool AssocQuoted = false;
  bool ListQuoted = false;
};

// One reader handles one stream. FError keeps only the first failure, and the line number is
// counted from 1.
class TReader {
 public:
  TReader(TQKFReaderContext& ctx, TCustomQKData& doc, std::string_view data, bool replace)
      : C(ctx), Doc(doc), Sheet(doc.GetQKStyle()), Lines(data), Replace(replace) {}

  bool Run(std::string& error);
  // Numbers the markers and note references read (also after a failed load).
  void Renumber();

 private:
  bool Fail(const std::string& reason) {
    // Only the first message is kept, prefixed with its line number. Returning false lets callers
    // write `return Fail(...)`.
    if (FError.empty()) FError = "line " + std::to_string(LineNo) + ": " + reason;
    return false;
  }
  void Warn(TQKFWarning w) {
    // Warnings are OR'ed bits in the result. They are dropped when there is no result.
    if (C.Result) C.Result->Warnings |= QKFWarn(w);
  }
  bool Opt(TQKFOption o) const { return QKFHas(C.Settings.Options, o); }
  std::u16string Decode(std::string_view s) const { return QKFDecodeString(s, UTF8); }

  bool ParseHeader(std::string_view line);
  bool ReadStyleRef(TQKFHeaderTokens& t, int32_t& value, bool& quoted, bool para);
  bool ReadTag(TQKFHeaderTokens& t, std::u16string& tag);
  bool CheckTextStyle(int32_t& styleNo, bool quoted, const char* what);
  bool ReadTail(TQKFHeaderTokens& t);
  bool ImageListTail(TQKFHeaderTokens& t, TQKBulletItemInfo& bullet);
  bool DataLine(std::string_view line);
  bool ObjectLine(std::string_view line, int index);
  bool LabelLine(TQKLabelItemInfo& label, std::string_view line, int index);
  bool ExtraProperty(std::string_view line);
  bool DocDataLine(std::string_view line, int index);
  bool DocParameterLine(std::string_view line);
  bool UnitsLine(std::string_view line);
  bool TemplateNameLine(std::string_view line, int index);
  bool StyleRecord(std::string_view line, int kind);
  bool MergeStyleRecord(std::string_view line, int kind, TQKFReaderStyleMode mode);
  bool ReadStyleCollection(const std::string& data, int kind, TQKStyle& into);
  bool MapParaStyle(int32_t& paraNo);
  bool LayoutRecord(std::string_view line);
  bool ExtraDocumentRecord(std::string_view line);
  bool StyleTemplatesRecord(std::string_view line);
  bool MergeStyleTemplates(std::string_view line);
  bool MarkerStateRecord(std::string_view line);
  bool DocObjectsRecord(std::string_view line);
  static const char* StyleKindName(int kind) { return kind == 1 ? "text" : kind == 2 ? "paragraph" : "list"; }
  bool BackgroundLine(std::string_view line, int index);
  bool DecodeData(std::string_view line, std::string& out, const char* what);
  bool LoadNested(TCustomQKData& target, std::string_view data, const char* what);
  bool FinishObject();
  bool FinishText(std::string_view line);
  bool AddItem(std::unique_ptr<TCustomQKItemInfo> item, std::string raw, bool continues);
  void AddEmptyTextAfterMarker();
  bool LastLineBinary() const { return H.ReadType == 2 && H.StyleNo < 0; }

  TQKFReaderContext& C;
  TCustomQKData& Doc;
  TQKStyle& Sheet;
  TQKFLineReader Lines;
  bool Replace;
  THeader H;
  TReadState State = rstHeader;
  int32_t Version = 1, SubVersion = 0;
  bool UTF8 = false;
  int LineNo = 0;
  std::string FError;
  std::unique_ptr<TQKCPInfo> PendingCP;
  std::u16string ExtraDocName;
  bool DocParamsReset = false;
  // Template-name records: the file's template ids and the ids of this document's
  // templates of the same names; styles read afterwards refer to the latter.
  std::u16string TemplateName;
  std::unordered_map<int32_t, int32_t> TemplateIds;
  std::unordered_map<std::u16string, int32_t> TemplateIdsByName;  // filled on the first name line
  bool TemplatesInUse() const {
    return Doc.GetAbsoluteRootData().UseStyleTemplates && C.Settings.TextStylesReadMode == qkf_sInsertMerge &&
           C.Settings.ParaStylesReadMode == qkf_sInsertMerge;
  }
  // `always`: ids without a counterpart become -1 even when no names were read.
  template <class Infos>
  void MapTemplateIds(Infos& styles, bool always = false);
  TQKMarkerList* LockedMarkers = nullptr;  // the document's marker list while reading
};

// A quoted name resolves to the first sheet style with that name, or to 0 when none has it. A
// number is returned as read, and later checks handle it. `quoted` tells callers to skip the
// file-to-sheet mapping, because a name already refers to the sheet.
bool TReader::ReadStyleRef(TQKFHeaderTokens& t, int32_t& value, bool& quoted, bool para) {
  quoted = t.PeekQuote();
  if (!quoted) return t.ReadInt(value);
  std::string name;
  if (!t.ReadQuoted(name)) return false;
  const std::u16string n = Decode(name);
  value = 0;
  if (para) {
    for (int i = 0; i < Sheet.ParaStyles.Count(); ++i)
      if (Sheet.ParaStyles.ItemAt(i).StyleName == n) {
        value = i;
        break;
      }
  } else {
    for (int i = 0; i < Sheet.TextStyles.Count(); ++i)
      if (Sheet.TextStyles.ItemAt(i).StyleName == n) {
        value = i;
        break;
      }
  }
  return true;
}

bool TReader::ReadTag(TQKFHeaderTokens& t, std::u16string& tag) {
  // Quoted tags exist only from subversion 3 of version 1 or in a later version. Older files hold
  // one bare word, where "0" means no tag.
  const bool quotedTags = Version > 1 || SubVersion > 2;
  if (quotedTags && t.PeekQuote()) {
    std::string s;
    if (!t.ReadQuoted(s)) return false;
    tag = Decode(s);
    return true;
  }
  if (t.AtEnd()) return false;
  std::string_view w = t.ReadWord();
  tag = w == "0" ? std::u16string() : Decode(w);
  return true;
}

// The default text style number always passes. An unquoted number first goes through the file's
// text-style mapping when one exists, then must index the sheet. For example, with a 3-entry map,
// style 5 is unmapped. With qkfoConvUnknownStylesToZero an unknown style becomes 0 and a warning
// is raised; otherwise the record fails.
bool TReader::CheckTextStyle(int32_t& styleNo, bool quoted, const char* what) {
  if (styleNo == kQKDefaultTextStyleNo) return true;
  if (!quoted && C.TextMap.Exists) {
    const std::vector<int>& map = C.TextMap.Map;
    if (styleNo >= 0 && static_cast<size_t>(styleNo) < map.size() && map[static_cast<size_t>(styleNo)] >= 0) {
      styleNo = map[static_cast<size_t>(styleNo)];
    } else {
      Warn(qkfwConvUnknownStyles);
      if (!Opt(qkfoConvUnknownStylesToZero))
        return Fail(std::string(what) + " " + std::to_string(styleNo) + " is not among the file's " +
                    std::to_string(map.size()) + " text styles");
      styleNo = 0;
    }
  }
  if (styleNo >= 0 && styleNo < Sheet.TextStyles.Count()) return true;
  Warn(qkfwConvUnknownStyles);
  if (Opt(qkfoConvUnknownStylesToZero)) {
    styleNo = 0;
    return true;
  }
  return Fail(std::string(what) + " " + std::to_string(styleNo) + " does not exist (the style sheet has " +
              std::to_string(Sheet.TextStyles.Count()) + " text styles)");
}

bool TReader::ParseHeader(std::string_view line) {
  H = THeader();
  TQKFHeaderTokens t(line);
  bool quoted = false;
  if (!ReadStyleRef(t, H.StyleNo, quoted, false)) return Fail("the record header does not begin with a number");
  H.StyleQuoted = quoted;
  // The version record holds version, subversion and an optional UTF-8 flag. It decides how every
  // later string and tag is decoded, so it must come first.
  if (H.StyleNo == qksVersionInfo) {
    int32_t utf8 = 0;
    if (!t.ReadInt(Version) || !t.ReadInt(SubVersion)) return Fail("the version record lacks its numbers");
    if (!t.AtEnd() && !t.ReadInt(utf8)) return Fail("the version record's third field is not a number");
    UTF8 = utf8 > 0;
    return true;
  }
  if (!t.ReadInt(H.DataCount)) return Fail("the record header lacks its line count");
  if (H.DataCount < 0) return Fail("the line count " + std::to_string(H.DataCount) + " is negative");
  bool paraQuoted = false;
  if (!ReadStyleRef(t, H.ParaNo, paraQuoted, true)) return Fail("the record header lacks its paragraph style");
  // Document data, background and checkpoint records carry no item; only the other kinds create
  // one.
  const bool record = H.StyleNo == qksDocProperty || H.StyleNo == qksBack || H.StyleNo == qksCheckpoint;
  if (!record) {
    if (H.StyleNo == qksTable) {
      H.Item = std::make_unique<TQKTableItemInfo>(Sheet, &Doc);
    } else {
      H.Item = CreateItemOfStyle(H.StyleNo);
    }
    if (H.Item && H.Item->IsText()) H.Item->StyleNo = H.StyleNo;
  }
  // The options field is present only when SubVersion is at least 2, and only its low six bits are
  // kept.
  if (Version >= 1 && SubVersion >= 2) {
    int32_t opts = 0;
    if (!t.ReadInt(opts)) return Fail("the record header lacks its item options");
    H.Options = TQKItemOptions::FromBits(static_cast<uint64_t>(opts) & 0x3F);
  }
  if (!t.ReadInt(H.ReadType)) return Fail("the record header lacks its data type");
  if (H.ReadType < 0 || H.ReadType > 3) return Fail("the data type " + std::to_string(H.ReadType) + " is unknown");
  if (!ReadTag(t, H.Tag)) return Fail("the record header lacks its tag");
  if (H.StyleNo == qksDocProperty) {
    if (!t.ReadInt(H.ExtraValue)) return Fail("the document-data record lacks its kind");
    // The first document-parameter record of a replacing load resets the parameters once, so the
    // records that follow add to a fresh set.
    if (H.ExtraValue == 7 && Replace && Opt(qkfoLoadDocProperties) && !DocParamsReset) {
      if (TQKDocParameters* p = Doc.GetDocParameters(false)) p->Reset();
      DocParamsReset = true;
    }
  }
  if (H.Item && H.Item->IsText()) {
    // A quoted text style was already resolved by name against the sheet, so it skips the check.
    if (!(H.StyleQuoted) && !CheckTextStyle(H.StyleNo, H.StyleQuoted, "the text style")) return false;
    H.Item->StyleNo = H.StyleNo;
  }
  // A paragraph number of -1 means the item continues the previous paragraph. Only numbers from 0
  // up are mapped, and they are mapped before the bounds check so that the sheet's index is what
  // gets checked.
  if (H.Item && H.ParaNo >= 0 && !paraQuoted && !MapParaStyle(H.ParaNo)) return false;
  if (H.Item && H.ParaNo >= 0 && H.ParaNo >= Sheet.ParaStyles.Count()) {
    Warn(qkfwConvUnknownStyles);
    if (!Opt(qkfoConvUnknownStylesToZero))
      return Fail("the paragraph style " + std::to_string(H.ParaNo) + " does not exist (the style sheet has " +
                  std::to_string(Sheet.ParaStyles.Count()) + " paragraph styles)");
    H.ParaNo = 0;
  }
  // Applies to every record kind, including those without an item.
  if (H.ParaNo < -1) return Fail("the paragraph style " + std::to_string(H.ParaNo) + " is negative");
  return ReadTail(t);
}

// A paragraph style of the file to the sheet's, when the file's styles were mapped;
// one the mapping does not cover fails the record.
bool TReader::MapParaStyle(int32_t& paraNo) {
  // Without a mapping the number is taken as it stands. The caller has already made sure paraNo is
  // not negative.
  if (!C.ParaMap.Exists) return true;
  const std::vector<int>& map = C.ParaMap.Map;
  if (static_cast<size_t>(paraNo) < map.size() && map[static_cast<size_t>(paraNo)] >= 0) {
    paraNo = map[static_cast<size_t>(paraNo)];
    return true;
  }
  Warn(qkfwConvUnknownStyles);
  return Fail("the paragraph style " + std::to_string(paraNo) + " is not among the file's " +
              std::to_string(map.size()) + " paragraph styles");
}

// Reads the kind-specific fields that follow the common header fields; unknown kinds ignore the
// rest of the line.
bool TReader::ReadTail(TQKFHeaderTokens& t) {
  int32_t a = 0, b = 0, c = 0;
  switch (H.StyleNo) {
    case qksBack: {
      if (!t.ReadInt(a) || !t.ReadInt(b)) return Fail("the background record lacks its style or colour");
      if (a < bsNoBitmap || a > bsBottomRight) return Fail("the background style " + std::to_string(a) + " is unknown");
      // Applied only to a replacing load that loads the background. The bitmap is cleared so that
      // only this record's picture lines can set one.
      if (Opt(qkfoLoadBack) && Replace && C.Result) {
        C.Result->ColorLoaded = true;
        C.Result->Color = static_cast<TColor>(b);
        C.Result->Background.Style = static_cast<TBackgroundStyle>(a);
        C.Result->Background.Bitmap.reset();
      }
      return true;
    }
    case qksCheckpoint:
      // Both flags are optional and default to false.
      if (!t.AtEnd() && !t.ReadInt(a)) return Fail("the checkpoint's event flag is not a number");
      if (!t.AtEnd() && !t.ReadInt(b)) return Fail("the checkpoint's persistent flag is not a number");
      H.RaiseEvent = a != 0;
      H.Persistent = b != 0;
      return true;
    case qksDocProperty:
      return true;
    default:
      break;
  }
  TCustomQKItemInfo* item = H.Item.get();
  if (!item) return true;  // an unknown kind: its lines are skipped
  if (item->IsText()) {
    if (!t.AtEnd()) {
      std::string hint;
      if (!t.ReadQuoted(hint)) return Fail("the text record's hint is not quoted");
      H.Hint = Decode(hint);
    }
    return true;
  }
  // The rest of the line is taken before the typed branches so that the marker and label parsers
  // see the remaining fields as one text.
  const std::string_view rest = t.Rest();
  if (auto* br = dynamic_cast<TQKBreakItemInfo*>(item)) {
    // A line item has either all three fields or none.
    if (t.AtEnd()) return true;
    if (!t.ReadInt(a) || !t.ReadInt(b) || !t.ReadInt(c)) return Fail("the line's colour, style and width are damaged");
    if (b < qkbsLine || b > qkbsDashed) return Fail("the line style " + std::to_string(b) + " is unknown");
    br->Color = static_cast<TColor>(a);
    br->Style = static_cast<TQKBreakStyle>(b);
    br->LineWidth = c;
    return true;
  }
  if (auto* marker = dynamic_cast<TQKMarkerItemInfo*>(item)) {
    TQKFMarkerTail info;
    if (!QKReadMarkerHeaderTail(*marker, rest, Sheet, info))
      return Fail("the list marker's list, level or start is damaged");
    H.ListQuoted = info.QuotedList;
    return true;
  }
  if (auto* tab = dynamic_cast<TQKTabItemInfo*>(item)) {
    if (t.AtEnd()) return true;
    if (!ReadStyleRef(t, a, H.AssocQuoted, false)) return Fail("the tab's text style is damaged");
    tab->FTextStyleNo = a;
    return true;
  }
  if (auto* label = dynamic_cast<TQKLabelItemInfo*>(item)) {
    if (!QKReadLabelHeaderTail(*label, rest)) return Fail("the field's vertical alignment is damaged");
    return true;
  }
  if (auto* rect = dynamic_cast<TQKRectItemInfo*>(item)) {
    // Image-list items are rect items too, so they are tested first and take their own fields.
    if (auto* bullet = dynamic_cast<TQKBulletItemInfo*>(rect)) return ImageListTail(t, *bullet);
    if (t.AtEnd()) return true;
    if (!t.ReadInt(a) || a < qkvaBaseline || a > qkvaRight) return Fail("the vertical alignment is damaged");
    rect->VAlign = static_cast<TQKVAlign>(a);
    return true;
  }
  return true;
}

// An image-list item's list tag and image index, and a hotspot's hot image index
// (the image index when absent).
bool TReader::ImageListTail(TQKFHeaderTokens& t, TQKBulletItemInfo& bullet) {
  int32_t tag = 0, index = 0;
  if (!t.ReadInt(tag) || !t.ReadInt(index)) return Fail("the image-list item lacks its list or image index");
  int32_t hot = index;
  auto* hotspot = dynamic_cast<TQKHotspotItemInfo*>(&bullet);
  // Without its own field, the hot image index equals the image index.
  if (hotspot && !t.AtEnd() && !t.ReadInt(hot)) return Fail("the hot image index is damaged");
  // No image list is known here, so only a negative index is out of range.
  for (int32_t* i : {&index, &hot}) {
    if (*i >= 0) continue;
    Warn(qkfwConvLargeImageIdx);
    if (!Opt(qkfoConvLargeImageIdxToZero)) return Fail("the image index " + std::to_string(*i) + " is negative");
    *i = 0;
  }
  bullet.ImageListTag = tag;
  bullet.ImageIndex = index;
  if (hotspot) hotspot->HotImageIndex = hot;
  return true;
}

bool TReader::DecodeData(std::string_view line, std::string& out, const char* what) {
  // Data type 2 lines are raw bytes from a binary block; every other type is hex text.
  if (H.ReadType == 2) {
    out.assign(line);
    return true;
  }
  if (!QKFDecodeHex(line, out)) return Fail(std::string(what) + " is not valid hexadecimal data");
  return true;
}

// The depth rises around the nested read, so recursion through notes, cells and extra documents
// stops at kMaxNesting. A nested error is kept with `what` in front.
bool TReader::LoadNested(TCustomQKData& target, std::string_view data, const char* what) {
  if (C.Depth >= kMaxNesting) return Fail(std::string(what) + ": documents are nested too deeply");
  ++C.Depth;
  std::string error;
  const bool ok = QKFReadStream(C, target, data, false, error);
  --C.Depth;
  if (!ok) return Fail(std::string(what) + ": " + error);
  return true;
}

bool TReader::ExtraProperty(std::string_view line) {
  const size_t eq = line.find('=');
  // Lines without '=' and names that match no case below are ignored.
  if (eq == std::string_view::npos) return true;
  const std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
  TCustomQKItemInfo& item = *H.Item;
  // An image-list item keeps these itself.
  if (auto* bullet = dynamic_cast<TQKBulletItemInfo*>(&item)) {
    if (name == "nohtmlsize") {
      int32_t v = 0;
      bullet->NoHTMLImageSize = QKFParseInt(value, v) && v != 0;
      return true;
    }
    if (name == "alt") {
      bullet->Alt = Decode(value);
      return true;
    }
  }
  for (size_t i = 0; i < std::size(kQKFExtraIntPropNames); ++i)
    if (name == kQKFExtraIntPropNames[i]) {
      int32_t v = 0;
      if (!QKFParseInt(value, v)) v = 0;
      // The property number is the name's position plus one, the order that kQKFExtraIntPropNames
      // shares with the writer. A value that does not parse is stored as 0.
      item.SetExtraIntProperty(static_cast<TQKExtraItemProperty>(i + 1), v);
      return true;
    }
  for (size_t i = 0; i < std::size(kQKFExtraStrPropNames); ++i)
    if (name == kQKFExtraStrPropNames[i]) {
      const std::u16string v = Decode(value);
      // "hint" sets the item's hint. "tag" falls back to the item's own tag when the item does not
      // take it as an extra string property.
      if (i == 0)
        item.SetHint(v);
      else if (!item.SetExtraStrProperty(static_cast<TQKExtraItemStrProperty>(i + 1), v) && i == 3)
        item.SetTag(v);
      return true;
    }
  if (auto* label = dynamic_cast<TQKLabelItemInfo*>(&item)) {
    // Only labels can reject a value; other properties never fail the record.
    const TQKFCustomPropResult r =
        QKReadLabelCustomProperty(*label, name, value, [this](std::string_view s) { return Decode(s); });
    if (r == qkfcpBad) return Fail("the value of \"" + std::string(name) + "\" is not valid");
    return true;
  }
  if (auto* marker = dynamic_cast<TQKMarkerItemInfo*>(&item)) QKReadMarkerCustomProperty(*marker, name, value);
  return true;
}

// A data line of a field, sequence, note or note reference.
bool TReader::LabelLine(TQKLabelItemInfo& label, std::string_view line, int index) {
  const int n = H.DataCount;
  // The label-family parser classifies the line, and each outcome is handled below.
  const TQKFItemLineResult r =
      QKReadLabelFamilyLine(label, line, index, n, [this](std::string_view s) { return Decode(s); });
  switch (r) {
    case qkflrOk:
      return true;
    case qkflrFailed:
      return Fail("the field's data line is not valid");
    case qkflrExtraProperty:
      return ExtraProperty(line);
    case qkflrTextStyleRef: {
      TQKFHeaderTokens t(line);
      int32_t v = 0;
      if (!ReadStyleRef(t, v, H.AssocQuoted, false) || !t.AtEnd()) return Fail("the field's text style is damaged");
      label.SetTextStyleNo(v);
      return true;
    }
    case qkflrNoteDocument: {
      auto* note = dynamic_cast<TCustomQKNoteItemInfo*>(&label);
      if (!note) return Fail("the field's data line is not valid");
      std::string data;
      if (!DecodeData(line, data, "the note's document")) return false;
      // The note's document is cleared first, so the nested read replaces what it held.
      TQKNoteData& doc = note->EnsureDocument(Sheet);
      doc.Clear();
      return LoadNested(doc, data, "in the note's document");
    }
  }
  return true;
}

bool TReader::ObjectLine(std::string_view line, int index) {
  TCustomQKItemInfo& item = *H.Item;
  const int n = H.DataCount;
  if (auto* label = dynamic_cast<TQKLabelItemInfo*>(&item)) return LabelLine(*label, line, index);
  const bool picture = H.StyleNo == qksPicture || H.StyleNo == qksHotPicture || H.StyleNo == qksComponent;
  if (picture) {
    if (index == 0) {
      H.Name = UnescapeLineBreaks(line);
      return true;
    }
    if (H.ReadType == 1) return ExtraProperty(line);
    if (index == 1) {
      H.ClassName.assign(line);
      return true;
    }
    if (index == n - 1) {
      H.HasData = true;
      return DecodeData(line, H.Data, "the picture");
    }
    return ExtraProperty(line);
  }
  if (H.StyleNo == qksTable) {
    if (index == 0) {
      H.Name = UnescapeLineBreaks(line);
      return true;
    }
    if (index == n - 1) {
      std::string data;
      if (!DecodeData(line, data, "the table")) return false;
      auto* table = static_cast<TQKTableItemInfo*>(&item);
      std::string error;
      if (!QKFReadTableStream(
              *table, data,
              [this](TCustomQKData& cell, std::string_view bytes, std::string& err) {
                if (!LoadNested(cell, bytes, "in a table cell")) {
                  err = FError;
                  return false;
                }
                return true;
              },
              error))
        return FError.empty() ? Fail(error) : false;
      return true;
    }
    return ExtraProperty(line);
  }
  if (H.StyleNo == qksBullet || H.StyleNo == qksHotspot) {
    if (index == 0) {
      H.Name = UnescapeLineBreaks(line);
      return true;
    }
    return ExtraProperty(line);
  }
  return ExtraProperty(line);
}

// Ids of -1 stay -1; any other id becomes its mapped id, or -1 when unmapped. With TemplateIds
// {4→9}, 4 gives 9 and 5 gives -1. Without `always`, nothing changes when no templates were
// mapped.
template <class Infos>
void TReader::MapTemplateIds(Infos& styles, bool always) {
  if (TemplateIds.empty() && !always) return;
  for (int i = 0; i < styles.Count(); ++i) {
    int32_t& id = styles.ItemAt(i).StyleTemplateId;
    if (id == -1) continue;
    const auto found = TemplateIds.find(id);
    id = found == TemplateIds.end() ? -1 : found->second;
  }
}

// One line of a document-data record, by the record's kind: the kinds of one line per
// value (5, 7, 11) take every line; the others have a name (or an empty line) first and
// their data on line 1.
bool TReader::DocDataLine(std::string_view line, int index) {
  const int kind = H.ExtraValue;
  switch (kind) {
    case 5:
      // Each line of a kind-5 record adds one document property, and only when replacing.
      if (Replace && Opt(qkfoLoadDocProperties)) Doc.DocProperties.push_back(Decode(line));
      return true;
    case 7:
      return DocParameterLine(line);
    case 9:
      // Only the first line of a units record counts.
      return index == 0 ? UnitsLine(line) : true;
    case 11:
      return TemplateNameLine(line, index);
    default:
      break;
  }
  if (index == 0) {
    if (kind == 8) ExtraDocName = Decode(line);
    return true;
  }
  if (index != 1) return true;
  switch (kind) {
    case 1:
    case 2:
    case 4:
      return StyleRecord(line, kind);
    case 3:
      return LayoutRecord(line);
    case 6:
      return MarkerStateRecord(line);
    case 8:
      return ExtraDocumentRecord(line);
    case 10:
      return StyleTemplatesRecord(line);
    case 12:
      return DocObjectsRecord(line);
    default:
      return true;
  }
}

bool TReader::DocParameterLine(std::string_view line) {
  if (!Replace || !Opt(qkfoLoadDocProperties)) return true;
  try {
    Doc.GetDocParameters(true)->ReadProperyFromString(line, UTF8);
  } catch (const std::exception&) {
    // An exception from the parameter parser becomes a failure that quotes the line's first 64
    // characters.
    return Fail("the document parameter \"" + std::string(line.substr(0, 64)) + "\" is not valid");
  }
  return true;
}

bool TReader::UnitsLine(std::string_view line) {
  if (line != "0" && line != "1")
    return Fail("the style units \"" + std::string(line.substr(0, 16)) + "\" are unknown");
  // "1" is twips and "0" pixels. Style records and objects read later convert from C.FileUnits, so
  // this record must come before them to take effect.
  C.FileUnits = line == "1" ? qkstuTwips : qkstuPixels;
  return true;
}

// Template names and ids alternate; each id of the file is mapped to the id of this
// document's template of the same name.
bool TReader::TemplateNameLine(std::string_view line, int index) {
  if (!TemplatesInUse()) return true;
  // Even lines are names and odd lines ids; each id belongs to the name just before it.
  if (index % 2 == 0) {
    TemplateName = Decode(line);
    return true;
  }
  int32_t fileId = 0;
  if (!QKFParseInt(line, fileId))
    return Fail("the style-template id \"" + std::string(line.substr(0, 16)) + "\" is not a number");
  // The name index is built once, from the last template to the first, so the first template of a
  // name overwrites later ones.
  if (TemplateIdsByName.empty())
    for (int i = Sheet.StyleTemplates.Count() - 1; i >= 0; --i)  // the first of a name wins
      TemplateIdsByName[Sheet.StyleTemplates[i].Name] = Sheet.StyleTemplates[i].Id();
  const auto at = TemplateIdsByName.find(TemplateName);
  // A name this document lacks leaves the file's id unmapped, and MapTemplateIds turns it into -1.
  if (at != TemplateIdsByName.end()) TemplateIds[fileId] = at->second;
  return true;
}

bool TReader::StyleRecord(std::string_view line, int kind) {
  const TQKFReaderStyleMode mode = kind == 1 ? C.Settings.TextStylesReadMode : C.Settings.ParaStylesReadMode;
  if (mode == qkf_sIgnore) return true;
  // When not replacing, only a top-level insertion merges; nested documents and other loads keep
  // the sheet as it is.
  if (!Replace) return C.Inserting && C.Depth == 0 ? MergeStyleRecord(line, kind, mode) : true;
  std::string data;
  if (!DecodeData(line, data, "the style sheet")) return false;
  const auto fileUnits = static_cast<TQKStyleUnits>(C.FileUnits);
  // With qkfoCanChangeUnits, the sheet switches to the file's units before the styles are read.
  // Otherwise the styles just read are converted below and a warning is raised.
  if (Opt(qkfoCanChangeUnits) && Sheet.Units != fileUnits) Sheet.ConvertToDifferentUnits(fileUnits);
  if (!ReadStyleCollection(data, kind, Sheet)) return false;
  if (Sheet.Units != fileUnits) {
    TQKStyleLengths from;
    from.Units = fileUnits;
    if (kind == 1) Sheet.TextStyles.ConvertToDifferentUnits(from, Sheet.Units);
    if (kind == 2) Sheet.ParaStyles.ConvertToDifferentUnits(from, Sheet.Units);
    if (kind == 4) Sheet.ListStyles.ConvertToDifferentUnits(from, Sheet.Units);
    Warn(qkfwConvUnits);
  }
  if (kind == 1) MapTemplateIds(Sheet.TextStyles);
  if (kind == 2) MapTemplateIds(Sheet.ParaStyles);
  // A text or paragraph collection is never left empty, because items refer to style 0 as a
  // fallback.
  if (kind == 1 && Sheet.TextStyles.Count() == 0) Sheet.TextStyles.Add();
  if (kind == 2 && Sheet.ParaStyles.Count() == 0) Sheet.ParaStyles.Add();
  return true;
}

// Reads one style record's collection (1 text, 2 paragraph, else list styles) into
// `into`; a damaged stream fails the load, unknown properties warn.
bool TReader::ReadStyleCollection(const std::string& data, int kind, TQKStyle& into) {
  bool unknown = false;
  try {
    if (kind == 1)
      QKFReadTextStyles(data, into.TextStyles, unknown);
    else if (kind == 2)
      QKFReadParaStyles(data, into.ParaStyles, unknown);
    else
      QKFReadListStyles(data, into.ListStyles, unknown);
  } catch (const EQKFStreamError& e) {
    return Fail(std::string("the ") + StyleKindName(kind) + " styles are damaged: " + e.what());
  }
  if (unknown) Warn(qkfwUnknownStyleProperties);
  return true;
}

// Inserting: the file's styles are read apart, in the sheet's units, and merged into
// the sheet's collection (qkf_sInsertMerge) or mapped onto its most similar styles
// (qkf_sInsertMap); the references read afterwards go through the mapping. Only the
// first record of a kind maps.
bool TReader::MergeStyleRecord(std::string_view line, int kind, TQKFReaderStyleMode mode) {
  // Kind 1 uses the text map, kind 2 the paragraph map, and any other kind the list map.
  TQKFStyleMapping& mapping = kind == 1 ? C.TextMap : kind == 2 ? C.ParaMap : C.ListMap;
  std::string data;
  // The data is decoded before the `Exists` check, so a damaged later record of a kind that is
  // already mapped still fails the load.
  if (!DecodeData(line, data, "the style sheet")) return false;
  if (mapping.Exists) return true;
  TQKStyle incoming;
  incoming.Units = static_cast<TQKStyleUnits>(C.FileUnits);
  if (!ReadStyleCollection(data, kind, incoming)) return false;
  if (incoming.Units != Sheet.Units) {
    incoming.ConvertToDifferentUnits(Sheet.Units);
    Warn(qkfwConvUnits);
  }
  // `always` is set so that, when no templates were mapped, every template id of the incoming
  // styles becomes -1.
  MapTemplateIds(incoming.TextStyles, true);
  MapTemplateIds(incoming.ParaStyles, true);
  const TQKStyleMergeMode how = mode == qkf_sInsertMap ? qks_merge_Map : qks_merge_SmartMerge;
  if (kind == 1 && incoming.TextStyles.Count() > 0) {
    MergeTextStyles(Sheet.TextStyles, incoming.TextStyles, how, &Doc, mapping.Map);
  } else if (kind == 2 && incoming.ParaStyles.Count() > 0) {
    // Paragraph styles receive the text map when one exists, so their text-style references follow
    // the merge.
    MergeParaStyles(Sheet.ParaStyles, incoming.ParaStyles, how, &Doc, C.TextMap.Exists ? &C.TextMap.Map : nullptr,
                    mapping.Map);
  } else if (kind == 4 && incoming.ListStyles.Count() > 0) {
    MergeListStyles(Sheet.ListStyles, incoming.ListStyles, how, &Doc, mapping.Map);
  } else {
    return true;
  }
  // The mapping exists only after something was merged; an empty collection leaves later
  // references unmapped.
  mapping.Exists = true;
  return true;
}

// The layout block: kind, size of the rest, then for a full layout the margins, text
// widths and direction, and optionally where the part begins and ends.
bool TReader::LayoutRecord(std::string_view line) {
  if (!Replace || !Opt(qkfoLoadLayout) || !C.Result) return true;
  std::string data;
  if (!DecodeData(line, data, "the layout")) return false;
  // A little-endian reader with no bounds checks; the size checks below cover every offset it is
  // given.
  auto i32 = [&](size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(data[at + k])) << (8 * k);
    return static_cast<int32_t>(v);
  };
  if (data.size() < 8) return Fail("Invalid QKF format (the layout block is too short)");
  const int32_t layoutKind = i32(0);
  int64_t s = i32(4);
  // The declared size must fit in the bytes after the 8-byte head.
  if (s < 0 || static_cast<uint64_t>(s) > data.size() - 8) return Fail("Invalid QKF format (the layout block's size)");
  if (layoutKind != 0) return true;
  // 25 bytes cover six 32-bit values and the direction byte at offset 32. 16 more (a size of at
  // least 41) hold the four fields at offsets 33 to 48.
  if (s < 25) return Fail("Invalid QKF format (the layout block is too short)");
  TQKLayoutInfo& l = C.Result->Layout;
  l.LeftMargin = i32(8);
  l.RightMargin = i32(12);
  l.TopMargin = i32(16);
  l.BottomMargin = i32(20);
  l.MinTextWidth = i32(24);
  l.MaxTextWidth = i32(28);
  l.BiDiMode = static_cast<uint8_t>(data[32]);
  s -= 25;
  if (s >= 16) {
    l.FirstParaAborted = i32(33);
    l.LastParaAborted = i32(37);
    l.FirstMarkerListNo = i32(41);
    l.FirstMarkerLevel = i32(45);
  }
  l.Loaded = true;
  return true;
}

bool TReader::ExtraDocumentRecord(std::string_view line) {
  std::string data;
  if (!DecodeData(line, data, "the extra document")) return false;
  // The data goes to the extra document whose name matches the preceding name line, cleared first.
  // When no entry matches, the data is skipped.
  for (auto& [name, target] : C.Settings.ExtraDocuments) {
    if (name != ExtraDocName || !target) continue;
    target->Clear();
    return LoadNested(*target, data, "in an extra document");
  }
  return true;
}

bool TReader::StyleTemplatesRecord(std::string_view line) {
  // When replacing, templates are read into the sheet only when templates are in use, and then
  // converted from the file's units.
  if (!Replace) return C.Inserting && C.Depth == 0 && TemplatesInUse() ? MergeStyleTemplates(line) : true;
  if (!TemplatesInUse()) return true;
  std::string data;
  if (!DecodeData(line, data, "the style templates")) return false;
  bool unknown = false;
  try {
    QKFReadStyleTemplates(data, Sheet.StyleTemplates, unknown);
  } catch (const EQKFStreamError& e) {
    return Fail(std::string("the style templates are damaged: ") + e.what());
  }
  if (unknown) Warn(qkfwUnknownStyleProperties);
  const auto fileUnits = static_cast<TQKStyleUnits>(C.FileUnits);
  if (Sheet.Units != fileUnits) {
    TQKStyleLengths from;
    from.Units = fileUnits;
    Sheet.StyleTemplates.ConvertToDifferentUnits(from, Sheet.Units);
    Warn(qkfwConvUnits);
  }
  return true;
}

// Inserting: each template of the file maps to the document's template of the same
// name; a missing one is added (with an id of its own) unless the document ignores the
// templates of inserted content. The styles read afterwards refer to the document's ids.
bool TReader::MergeStyleTemplates(std::string_view line) {
  std::string data;
  if (!DecodeData(line, data, "the style templates")) return false;
  TQKStyleTemplateCollection incoming;
  bool unknown = false;
  try {
    QKFReadStyleTemplates(data, incoming, unknown);
  } catch (const EQKFStreamError& e) {
    return Fail(std::string("the style templates are damaged: ") + e.what());
  }
  if (unknown) Warn(qkfwUnknownStyleProperties);
  const auto fileUnits = static_cast<TQKStyleUnits>(C.FileUnits);
  if (Sheet.Units != fileUnits) {
    TQKStyleLengths from;
    from.Units = fileUnits;
    incoming.ConvertToDifferentUnits(from, Sheet.Units);
    Warn(qkfwConvUnits);
  }
  // The incoming templates are still read and checked when the document ignores source templates;
  // only adding them is skipped.
  if (Doc.StyleTemplateInsertMode == qkstimIgnoreSourceStyleTemplates) return true;
  TQKStyleTemplateCollection& own = Sheet.StyleTemplates;
  const int before = own.Count();
  for (int i = 0; i < incoming.Count(); ++i) {
    const TQKStyleTemplate& t = incoming[i];
    // Templates with an id of 0 or below, and ids that are already mapped, are skipped; the first
    // template for an id wins.
    if (t.PeekId() <= 0 || TemplateIds.count(t.PeekId())) continue;
    const int found = own.FindByName(t.Name);
    if (found >= 0) {
      TemplateIds[t.PeekId()] = own[found].Id();
      continue;
    }
    TQKStyleTemplate& added = own.Add();
    added.Name = t.Name;
    added.Kind = t.Kind;
    added.QuickAccess = t.QuickAccess;
    added.TextStyle.Assign(t.TextStyle);
    added.ParaStyle.Assign(t.ParaStyle);
    added.ListStyle.Assign(t.ListStyle);
    added.ValidTextProperties = t.ValidTextProperties;
    added.ValidParaProperties = t.ValidParaProperties;
    added.ParentId = t.ParentId;  // the file's ids, renumbered below
    added.NextId = t.NextId;
    TemplateIds[t.PeekId()] = added.Id();
  }
  auto mapped = [this](int32_t fileId) {
    const auto at = TemplateIds.find(fileId);
    return at == TemplateIds.end() ? -1 : at->second;
  };
  // Only the templates added here have their parent and next ids moved from the file's ids to this
  // document's; links to unmapped ids become -1.
  for (int i = before; i < own.Count(); ++i) {
    own[i].ParentId = own[i].ParentId == -1 ? -1 : mapped(own[i].ParentId);
    own[i].NextId = own[i].NextId == -1 ? -1 : mapped(own[i].NextId);
  }
  return true;
}

// The markers of the document part this one continues: only a document that keeps
// such a list takes them, and only when the layout is loaded.
bool TReader::MarkerStateRecord(std::string_view line) {
  TQKMarkerList* prev = Doc.GetAbsoluteRootData().PrevMarkerListSlot().get();
  std::string data;
  // The data is decoded before the checks, so damaged data fails even when the record is ignored.
  if (!DecodeData(line, data, "the list-marker state")) return false;
  if (!prev || !Replace || !Opt(qkfoLoadLayout) || !C.Result) return true;
  if (!prev->LoadBinary(data, false)) return Fail("the list-marker state is damaged");
  for (int i = 0; i < prev->Count(); ++i) {
    int32_t& listNo = prev->Item(i).ListNo;
    // A list number outside the sheet's list styles is reset to -1 with a warning, not a failure.
    if (listNo < -1 || listNo >= Sheet.ListStyles.Count()) {
      Warn(qkfwConvUnknownStyles);
      listNo = -1;
    }
  }
  return true;
}

bool TReader::DocObjectsRecord(std::string_view line) {
  std::string data;
  if (!DecodeData(line, data, "the document-object data")) return false;
  if (!Replace || !Opt(qkfoLoadDocObjects) || !C.Result) return true;
  try {
    // The collection is only checked; the load result stores its raw bytes.
    QKFCheckCollection(data, kMaxDocObjects);
  } catch (const EQKFStreamError& e) {
    return Fail(std::string("the document objects are damaged: ") + e.what());
  }
  C.Result->DocObjects = std::move(data);
  return true;
}

bool TReader::BackgroundLine(std::string_view line, int index) {
  if (index == 0) {
    H.ClassName.assign(line);
    return true;
  }
  if (index != 1) return true;
  std::string data;
  if (!DecodeData(line, data, "the background picture")) return false;
  if (!Opt(qkfoLoadBack) || !Replace || !C.Result) return true;
  const TQKGraphicClass* cls = QKGraphicHandler().GetGraphicClass(H.ClassName);
  if (!cls) {
    Warn(qkfwUnknownPicFmt);
    return true;
  }
  std::unique_ptr<TQKGraphic> g = cls->Create();
  if (!g->LoadFromBytes(plat::TBytes(reinterpret_cast<const uint8_t*>(data.data()), data.size()))) {
    Warn(qkfwInvalidPicture);
    return true;
  }
  C.Result->Background.Bitmap = std::move(g);
  return true;
}

bool TReader::DataLine(std::string_view line) {
  const int index = H.DataRead;
  if (H.StyleNo == qksDocProperty) return DocDataLine(line, index);
  if (H.StyleNo == qksBack) return BackgroundLine(line, index);
  if (H.StyleNo == qksCheckpoint) {
    // Only the first line of the first checkpoint record counts. While one is pending, later
    // checkpoints are ignored until an item takes it.
    if (!PendingCP) {
      PendingCP = std::make_unique<TQKCPInfo>();
      PendingCP->Name = Decode(line);
      PendingCP->Tag = H.Tag;
      PendingCP->RaiseEvent = H.RaiseEvent;
      PendingCP->Persistent = H.Persistent;
    }
    return true;
  }
  // Each data line of a text record becomes its own text item.
  if (H.Item->IsText()) return FinishText(line);
  if (!ObjectLine(line, index)) return false;
  // An object is built only after its last line, once every property is known.
  if (index == H.DataCount - 1) return FinishObject();
  return true;
}

void TReader::AddEmptyTextAfterMarker() {
  // Adds an empty text item after a trailing list marker, in the marker's paragraph, so that
  // paragraph does not end with the marker. The item is Unicode when text style 0 is.
  if (Doc.GetItemCount() == 0) return;
  const TCustomQKItemInfo& last = Doc.GetItem(Doc.GetItemCount() - 1);
  if (last.StyleNo != qksListMarker) return;
  auto empty = std::make_unique<TQKTextItemInfo>(0);
  empty->ParaNo = last.ParaNo;
  empty->ItemOptions.Include(qkioSameAsPrev);
  std::string raw;
  if (Sheet.TextStyles.Count() > 0 && Sheet.TextStyles.ItemAt(0).Unicode) empty->ItemOptions.Include(qkioUnicode);
  Doc.AddItemAsIsR(std::move(raw), std::move(empty));
}

bool TReader::AddItem(std::unique_ptr<TCustomQKItemInfo> item, std::string raw, bool continues) {
  TCustomQKItemInfo* prev = Doc.GetItemCount() > 0 ? &Doc.GetItem(Doc.GetItemCount() - 1) : nullptr;
  const bool full = item->IsFullWidth();
  // The first top-level item records whether it continues a paragraph. Insertion uses this to join
  // the text before the insertion point.
  if (C.Depth == 0 && !C.FirstItemSeen) {
    C.FirstItemSeen = true;
    C.FirstItemContinues = continues && !full;
  }
  item->ItemOptions.Exclude(qkioSameAsPrev);
  // An item continues the previous paragraph only when neither item is full width. In that case
  // the break flags are cleared and the paragraph style is copied.
  if (continues && prev && !prev->IsFullWidth() && !full) {
    item->ItemOptions.Exclude(qkioBR);
    item->ItemOptions.Exclude(qkioPageBreakBefore);
    item->ItemOptions.Include(qkioSameAsPrev);
    item->ParaNo = prev->ParaNo;
  } else {
    AddEmptyTextAfterMarker();
    if (item->ParaNo < 0) item->ParaNo = 0;
    // The first item, and items next to a full-width item, never carry a line break flag.
    if (!prev || full || prev->IsFullWidth()) item->ItemOptions.Exclude(qkioBR);
  }
  // The pending checkpoint goes to this item unless the item has its own; in either case it is
  // discarded afterwards.
  if (PendingCP && !item->GetCheckpoint()) item->SetCheckpoint(std::move(PendingCP));
  PendingCP.reset();
  const bool marker = item->StyleNo == qksListMarker;
  Doc.AddItemAsIsR(std::move(raw), std::move(item));
  if (marker) {
    // Numbering once at the end, not after every marker.
    if (!LockedMarkers) {
      // The marker list is locked on the first marker and unlocked in Renumber, so counters are
      // recalculated once.
      LockedMarkers = QKGetMarkers(Doc, true);
      LockedMarkers->LockRecalc();
    }
    QKAddMarkerInList(Doc, Doc.GetItemCount() - 1);
  }
  return true;
}

bool TReader::FinishText(std::string_view line) {
  auto item = std::make_unique<TQKTextItemInfo>(H.StyleNo);
  item->ParaNo = H.ParaNo;
  item->ItemOptions = H.Options;
  item->SetTag(H.Tag);
  item->SetHint(H.Hint);
  std::string raw;
  const bool unicode = H.Options.Has(qkioUnicode);
  // Data type 3 holds UTF-16 as hex; other types hold the bytes as read.
  if (unicode && H.ReadType == 3) {
    if (!QKFDecodeHex(line, raw)) return Fail("the UTF-16 text is not valid hexadecimal data");
    // A last code unit whose high byte (zero) was left out.
    if (raw.size() % 2 != 0) raw.push_back('\0');
  } else {
    raw.assign(line);
    // An odd last byte of UTF-16 text cannot form a unit and is dropped.
    if (unicode && raw.size() % 2 != 0) raw.pop_back();
  }
  // The text's encoding is converted to match its resolved font: Unicode text under a non-Unicode
  // font becomes ANSI, and the reverse becomes UTF-16, each with a warning.
  const int32_t styleNo = QKResolveTextStyle(Sheet, H.StyleNo, H.ParaNo < 0 ? 0 : H.ParaNo);
  if (styleNo >= 0 && styleNo < Sheet.TextStyles.Count()) {
    const TFontInfo& font = Sheet.TextStyles.ItemAt(styleNo);
    if (unicode && !font.Unicode) {
      raw = QKUnicodeToAnsi(QKRawToUnicode(raw), Sheet, font);
      item->ItemOptions.Exclude(qkioUnicode);
      Warn(qkfwConvFromUnicode);
    } else if (!unicode && font.Unicode) {
      raw = QKFUtf16Bytes(QKAnsiToUnicode(raw, Sheet, font));
      item->ItemOptions.Include(qkioUnicode);
      Warn(qkfwConvToUnicode);
    }
  }
  return AddItem(std::move(item), std::move(raw), H.ParaNo == -1);
}

bool TReader::FinishObject() {
  std::unique_ptr<TCustomQKItemInfo> item = std::move(H.Item);
  if (!item) return true;
  const auto fileUnits = static_cast<TQKStyleUnits>(C.FileUnits);
  if (fileUnits != Sheet.Units) {
    TQKStyleLengths from;
    from.Units = fileUnits;
    item->ConvertToDifferentUnits(from, Sheet.Units);
    Warn(qkfwConvUnits);
  }
  // Labels and tabs are always checked, whatever their number; other objects only when they have
  // an associated style of 0 or above.
  if (item->GetAssociatedTextStyleNo() >= 0 || dynamic_cast<TQKLabelItemInfo*>(item.get()) ||
      dynamic_cast<TQKTabItemInfo*>(item.get())) {
    int32_t s = item->GetAssociatedTextStyleNo();
    if (!CheckTextStyle(s, H.AssocQuoted, "the associated text style")) return false;
    item->SetAssociatedTextStyleNo(s);
  }
  if (auto* marker = dynamic_cast<TQKMarkerItemInfo*>(item.get())) {
    // A quoted list name was already resolved against the sheet. An unmapped number becomes 0 with
    // a warning.
    if (C.ListMap.Exists && !H.ListQuoted && marker->ListNo >= 0) {
      const std::vector<int>& map = C.ListMap.Map;
      const auto at = static_cast<size_t>(marker->ListNo);
      if (at < map.size() && map[at] >= 0) {
        marker->ListNo = map[at];
      } else {
        Warn(qkfwConvUnknownStyles);
        marker->ListNo = 0;
      }
    }
    // A list number beyond the sheet becomes 0, or -1 when the sheet has no list styles.
    if (marker->ListNo >= Sheet.ListStyles.Count() || marker->ListNo < -1) {
      Warn(qkfwConvUnknownStyles);
      marker->ListNo = Sheet.ListStyles.Count() > 0 ? 0 : -1;
    }
  }
  if (H.StyleNo == qksPicture || H.StyleNo == qksHotPicture) {
    auto* g = static_cast<TQKGraphicItemInfo*>(item.get());
    if (H.HasData) {
      const TQKGraphicClass* cls = QKGraphicHandler().GetGraphicClass(H.ClassName);
      if (!cls) {
        Warn(qkfwUnknownPicFmt);
        // Without qkfoIgnoreUnknownPicFmt an unknown class fails the load; with it, the item is
        // dropped.
        if (!Opt(qkfoIgnoreUnknownPicFmt))
          return Fail("the picture class \"" + H.ClassName.substr(0, 64) + "\" is unknown");
        return true;
      }
      std::unique_ptr<TQKGraphic> pic = cls->Create();
      if (!pic->LoadFromBytes(plat::TBytes(reinterpret_cast<const uint8_t*>(H.Data.data()), H.Data.size()))) {
        Warn(qkfwInvalidPicture);
        // Picture data that does not load is replaced by a bitmap graphic, so the item is kept.
        pic = QKGraphicHandler().CreateGraphicByType(qkgtBitmap);
      }
      g->Image = std::move(pic);
    }
  } else if (H.StyleNo == qksComponent) {
    // No control classes exist here: every stored control is an unknown one, kept only
    // as a placeholder of its class name and data.
    auto* control = static_cast<TQKControlItemInfo*>(item.get());
    if (C.Settings.KeepToolkitItems && H.HasData && !H.Data.empty()) {
      control->ControlClassName = H.ClassName;
      control->ControlData = std::move(H.Data);
    } else {
      Warn(qkfwUnknownCtrls);
      // A control without data is dropped with only a warning; one with data fails unless
      // qkfoIgnoreUnknownCtrls is set.
      if (H.HasData && !Opt(qkfoIgnoreUnknownCtrls))
        return Fail("the control class \"" + H.ClassName.substr(0, 64) + "\" is unknown");
      return true;
    }
  } else if ((H.StyleNo == qksBullet || H.StyleNo == qksHotspot) && !C.Settings.KeepToolkitItems) {
    return true;  // no image lists: the item is not valid and is left out
  }
  // Items that report themselves invalid are dropped without an error.
  if (!item->GetBoolValue(qkbpValid)) return true;
  const bool continues = H.ParaNo == -1;
  item->ParaNo = H.ParaNo;
  item->ItemOptions = H.Options;
  item->ItemOptions.Exclude(qkioUnicode);
  // The header's tag applies only when no property line gave the item a tag.
  if (item->GetTag().empty()) item->SetTag(H.Tag);
  // The stored name becomes the item's raw text.
  return AddItem(std::move(item), std::move(H.Name), continues);
}

bool TReader::Run(std::string& error) {
  std::string lineError;
  while (!Lines.AtEnd()) {
    // The position before the line is saved so that a pass that consumes nothing can be detected
    // below.
    const size_t before = Lines.Position();
    std::string_view line;
    ++LineNo;
    if (!Lines.ReadLine(line, lineError)) {
      Fail(lineError);
      break;
    }
    bool ok = true;
    if (State == rstHeader) {
      ok = ParseHeader(line);
      // A record with no data lines completes in this step; an object record is finished at once.
      if (ok && H.StyleNo != qksVersionInfo && H.DataCount > 0) {
        const bool known = (H.Item && (H.Item->IsText() || H.Item->GetBoolValue(qkbpRequiresQKFLines))) ||
                           H.StyleNo == qksCheckpoint || H.StyleNo == qksBack || H.StyleNo == qksDocProperty;
        State = known ? rstData : rstSkip;
        // UTF-16 text that is not hex is read after its header's CR LF, which rmBeforeUnicode
        // enforces.
        if (State == rstData && H.Item && H.Item->IsText() && H.Options.Has(qkioUnicode) && H.ReadType != 3)
          Lines.Mode = rmBeforeUnicode;
        // A one-line record whose data is binary switches mode straight after the header.
        if (H.DataCount == 1 && LastLineBinary()) Lines.Mode = rmBeforeBinary;
        if (H.Item && H.Item->IsText() && H.ParaNo == -1 && H.DataCount > 1)
          ok = Fail("a text record that continues a paragraph has more than one line");
      } else if (ok && H.StyleNo != qksVersionInfo && H.Item && !H.Item->IsText()) {
        ok = FinishObject();
      }
    } else {
      if (State == rstData) ok = DataLine(line);
      ++H.DataRead;
      if (ok) {
        if (H.DataRead == H.DataCount) {
          if (State == rstSkip && H.Item) ok = FinishObject();
          State = rstHeader;
          // After the last UTF-16 line, the mode moves on so that one U+2029 is skipped and text
          // lines resume.
          if (Lines.Mode == rmUnicode) Lines.Mode = rmAfterUnicode;
        } else if (LastLineBinary() && H.DataRead == H.DataCount - 1) {
          Lines.Mode = rmBeforeBinary;
        }
      }
    }
    if (!ok) break;
    if (!Lines.FinishLine(lineError)) {
      Fail(lineError);
      break;
    }
    // An unskipped NUL or zero unit would otherwise repeat the same empty line forever.
    if (Lines.Position() == before) {
      Fail("a NUL or a zero UTF-16 unit stands where a line should end");
      break;
    }
  }
  // A stream that ends inside a record fails, and the message names how many lines are missing.
  if (FError.empty() && State != rstHeader) {
    ++LineNo;
    Fail("the data ends inside a record (" + std::to_string(H.DataCount - H.DataRead) + " of its " +
         std::to_string(H.DataCount) + " lines are missing)");
  }
  if (FError.empty()) {
    if (Doc.GetItemCount() > 0 && Doc.GetItem(Doc.GetItemCount() - 1).StyleNo == qksListMarker)
      AddEmptyTextAfterMarker();
    // A checkpoint still pending at the end goes to the document, unless the document already has
    // one pending.
    if (PendingCP && !Doc.NotAddedCP())
      Doc.AddNamedCheckpointExTag(PendingCP->Name, PendingCP->RaiseEvent, PendingCP->Tag);
  }
  Renumber();
  if (!FError.empty()) {
    error = FError;
    return false;
  }
  return true;
}

void TReader::Renumber() {
  // The list is unlocked only when it is still the document's marker list; the pointer is cleared
  // in every case.
  if (LockedMarkers && QKGetMarkers(Doc, false) == LockedMarkers) LockedMarkers->UnlockRecalc(Sheet);
  LockedMarkers = nullptr;
  QKFRenumber(Doc, C.Depth == 0);
}

}  // namespace

void QKFRenumber(TCustomQKData& doc, bool noteReferences) {
  // Marker counters are recalculated from the first marker. Note references are updated only when
  // asked, which Renumber does for the top-level document only.
  if (TQKMarkerList* markers = QKGetMarkers(doc, false)) markers->RecalcCounters(0, doc.GetQKStyle(), true);
  if (!noteReferences) return;
  // The references inside notes' documents show their notes' numbers, known only now.
  TQKSeqList* list = QKGetSeqList(doc.GetRootData(), false);
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    auto* note = dynamic_cast<TCustomQKNoteItemInfo*>(&list->Item(i));
    TCustomQKData* noteDoc = note ? note->Document() : nullptr;
    if (!noteDoc) continue;
    for (int k = 0; k < noteDoc->GetItemCount(); ++k)
      if (auto* ref = dynamic_cast<TQKNoteReferenceItemInfo*>(&noteDoc->GetItem(k))) ref->UpdateFromNote();
  }
}

bool QKFReadStream(TQKFReaderContext& context, TCustomQKData& doc, std::string_view data, bool replaceStyles,
                   std::string& error) {
  TReader reader(context, doc, data, replaceStyles);
  try {
    return reader.Run(error);
  } catch (const std::exception& e) {
    error = std::string("the document could not be built: ") + e.what();
  }
  try {
    reader.Renumber();
  } catch (const std::exception&) {
  }
  return false;
}

// Bit i names entry i: 0b101 gives "qkfwUnknownPicFmt, qkfwConvUnknownStyles".
std::string QKFWarningNames(uint32_t warnings) {
  static const char* kNames[] = {"qkfwUnknownPicFmt",     "qkfwUnknownCtrls",           "qkfwConvUnknownStyles",
                                 "qkfwConvLargeImageIdx", "qkfwConvToUnicode",          "qkfwConvFromUnicode",
                                 "qkfwInvalidPicture",    "qkfwUnknownStyleProperties", "qkfwUnknownCtrlProperties",
                                 "qkfwConvUnits"};
  std::string out;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (!(warnings & (1u << i))) continue;
    if (!out.empty()) out += ", ";
    out += kNames[i];
  }
  return out;
}

TQKFLoadResult LoadQKFFromBytes(TCustomQKData& doc, std::string_view data, const TQKFLoadSettings& settings) {
  TQKFLoadResult result;
  TQKFReaderContext ctx;
  ctx.Settings = settings;
  ctx.Result = &result;
  // The document, its properties and every extra document are cleared before a replacing read, so
  // nothing from an earlier load survives.
  doc.Clear();
  doc.DocProperties.clear();
  for (auto& [name, extra] : settings.ExtraDocuments)
    if (extra) extra->Clear();
  std::string error;
  result.Ok = QKFReadStream(ctx, doc, data, true, error);
  if (!result.Ok) result.Error = "Error while loading file: " + error;
  return result;
}

TQKFLoadResult LoadQKFFromFile(TCustomQKData& doc, const std::filesystem::path& fileName,
                               const TQKFLoadSettings& settings) {
  std::error_code ec;
  // The size is checked before anything is read, so a file above kMaxQKFFileBytes is never loaded
  // into memory.
  const auto size = std::filesystem::file_size(fileName, ec);
  TQKFLoadResult failed;
  if (ec) {
    failed.Error = "cannot open the file: " + ec.message();
    return failed;
  }
  if (size > kMaxQKFFileBytes) {
    failed.Error = "the file is too large to be read (" + std::to_string(size) + " bytes)";
    return failed;
  }
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    failed.Error = "cannot open the file";
    return failed;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    failed.Error = "cannot read the file";
    return failed;
  }
  return LoadQKFFromBytes(doc, data, settings);
}

bool LooksLikeQKF(std::string_view head) {
  // A weak test: the first line must start with two integers. An empty head counts as QKF.
  if (head.empty()) return true;
  // The explicit length 3 keeps the NUL in the set of line ends.
  TQKFHeaderTokens t(head.substr(0, head.find_first_of(std::string_view("\r\n\0", 3))));
  int32_t a = 0, b = 0;
  return t.ReadInt(a) && t.ReadInt(b);
}
