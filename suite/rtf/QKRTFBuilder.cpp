#include "suite/rtf/QKRTFBuilder.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/CodePages.h"
#include "platform/Numbers.h"
#include "platform/TextCase.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKNoteReference.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKSeqItem.h"
#include "suite/model/QKSeqItemList.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTable.h"
#include "suite/rtf/QKRTFHyperlink.h"
#include "suite/rtf/QKRTFLists.h"
#include "suite/rtf/QKRTFPictures.h"
#include "suite/rtf/QKRTFStyleTemplates.h"
#include "suite/rtf/QKRTFSymbolText.h"
#include "suite/rtf/QKRTFTableBuilder.h"

namespace {

// A section's page in twips: size as shown (width across) and margins.
struct TQKRTFSectionPage {
  int32_t Width = 0, Height = 0, Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool operator==(const TQKRTFSectionPage&) const = default;
};

// Saved groups searched outward for an enclosing HYPERLINK field; fields are never
// nested deeper than this in real documents, and the bound keeps a run's cost constant.
constexpr int kMaxFieldSearchDepth = 64;

// Raised inside an event to stop the load (the reader reports rtf_ec_Aborted).
struct TLoadStopped {};

std::string RawUnicode(std::u16string_view s) {
  std::string raw(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    raw[2 * i] = static_cast<char>(s[i] & 0xFF);
    raw[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return raw;
}

bool IsHyperlinkCode(const std::u16string& code) {
  if (code.empty()) return false;
  size_t i = 0;
  while (i < code.size() && code[i] <= u' ') ++i;
  if (i < code.size() && code[i] == u'\\') ++i;
  return plat::StartsWithNoCase(std::u16string_view(code).substr(i), u"HYPERLINK");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// One load: the reader, the target and where items go now.

class TQKRTFReaderProperties::TLoad {
 public:
  TLoad(TQKRTFReaderProperties& owner, TCustomQKData& data, bool insertMode)
      : Options(owner), Data(data), Current(&data), Lists(Styles) {
    InsertFlag = insertMode || data.GetItemCount() > 0 || data.GetParentData() != nullptr;
    InsertPoint = data.GetItemCount();
    Styles.TextStyleMode = Options.TextStyleMode;
    Styles.ParaStyleMode = Options.ParaStyleMode;
    Styles.TextStyleNo = Options.TextStyleNo();
    Styles.ParaStyleNo = Options.ParaStyleNo();
    Styles.UseHypertextStyles = Options.UseHypertextStyles;
    Styles.UseCharsetForUnicode = Options.UseCharsetForUnicode;
    Styles.CharsetForUnicode = Options.CharsetForUnicode;
    Styles.Comparer = Options.StyleComparer;
    Styles.AllowUseStyle = Options.OnAllowUseStyle;
    TCustomQKData& root = data.GetRootData();
    if (root.UseStyleTemplates) Styles.Templates = &Templates;
    Styles.Reset(&data.GetQKStyle(), &root);
    Lists.Reset(&data.GetQKStyle(), &root, Options.ParaStyleMode == qkrsAddIfNeeded);
    AllowNewPara = Options.AllowNewPara;
    Prepare();
  }

  TQKRTFReader Reader;

  // Inner tables go first: their cells leave lists of documents the outer ones hold.
  ~TLoad() {
    LastRowForNewTable.clear();
    while (!Tables.empty()) Tables.pop_back();
  }

  // After the run: the pending marker is completed and tables still open are ended
  // (their unfinished rows' content follows them), whatever happened.
  void Finish() {
    try {
      Lists.CompleteMarker(Reader, *Current);
      CloseTablesAbove(0);
      Lists.CompleteMarker(Reader, *Current);
    } catch (...) {
    }
  }

 private:
  struct TSubDataInfo {
    TCustomQKData* PrevQKData;
    size_t TableBase;  // tables open when the note started
  };

  void Prepare() {
    TQKStyle& sheet = Data.GetQKStyle();
    Reader.ProcessFinalPar = false;
    Reader.SkipHiddenText = Options.SkipHiddenText;
    Reader.PixelsPerInch = GetScreenPixelsPerInch();
    Reader.ConvertHighlight = Options.ConvertHighlight;
    Reader.BasePath = Options.BasePath;
    Reader.ExtractMetafileBitmaps = Options.ExtractMetafileBitmaps;
    Reader.DefCodePage = static_cast<uint32_t>(sheet.DefCodePage);
    Reader.TabAsSeparateChar = sheet.SpacesInTab == 0;

    Reader.OnNewText = [this](TQKRTFReader&, std::string_view text, TQKRTFPosition pos) {
      NewText(text, {}, false, pos);
    };
    if (Options.UnicodeMode != qkruNoUnicode)
      Reader.OnNewUnicodeText = [this](TQKRTFReader&, std::u16string_view text, TQKRTFPosition pos) {
        NewText({}, text, true, pos);
      };
    Reader.OnUpdateMarker = [this](TQKRTFReader&) { Lists.CompleteMarker(Reader, *Current); };
    if (!Options.IgnorePictures)
      Reader.OnNewPicture = [this](TQKRTFReader&, TQKRTFPicture* pic, TQKRTFPosition pos, const std::u16string& name,
                                   bool& inserted) { NewPicture(pic, pos, name, inserted); };
    if (!Options.IgnorePictures) {
      Reader.OnIncludePicture = [this](TQKRTFReader&, const std::u16string& name, TQKRTFPosition pos,
                                       std::unique_ptr<TQKAbstractGraphic>& placeholder) {
        return IncludePicture(name, pos, placeholder);
      };
      Reader.OnFieldPlaceholder = [this](TQKRTFReader&, std::unique_ptr<TQKAbstractGraphic>& g, TQKRTFPosition pos,
                                         bool& inserted) { FieldPlaceholder(g, pos, inserted); };
    }
    if (!Options.IgnoreSequences)
      Reader.OnNewSeq = [this](TQKRTFReader&, TQKRTFPosition pos, const std::u16string& name, TQKRTFSeqType type,
                               bool reset, int32_t startFrom) { NewSeq(pos, name, type, reset, startFrom); };
    if (!Options.IgnoreNotes)
      Reader.OnNote = [this](TQKRTFReader&, TQKRTFNoteEventType what, TQKRTFPosition pos) { Note(what, pos); };
    if (!Options.IgnoreFields) {
      Reader.OnNewPageNumber = [this](TQKRTFReader&, TQKRTFPosition pos, TQKRTFPageNumberType type) {
        NewPageField(pos, type, false);
      };
      Reader.OnNewPageCount = [this](TQKRTFReader&, TQKRTFPosition pos, TQKRTFPageNumberType type) {
        NewPageField(pos, type, true);
      };
    }
    if (!Options.IgnoreBookmarks)
      Reader.OnBookmarkStart = [this](TQKRTFReader&, const std::u16string& name) { BookmarkName = name; };
    Reader.OnRequiredPageBreak = [this](TQKRTFReader&) {
      PageBreak = true;
      PageBreakData = Current;
    };
    Reader.OnSectionEnd = [this](TQKRTFReader&) {
      if (InMain()) SectionEnded = true;
    };
    Reader.OnEndParsing = [this](TQKRTFReader&) { EndParsing(); };
    if (!Options.IgnoreTables)
      Reader.OnTable = [this](TQKRTFReader&, TQKRTFTableEventKind kind, bool& processed) { Table(kind, processed); };
    if (Options.HasHeaderOrFooterQKData()) {
      for (TCustomQKData* hf : HFTargets())
        if (hf && hf != &Data) hf->Clear();
      Reader.OnHeaderFooter = [this](TQKRTFReader&, TQKRTFHeaderFooterType kind, bool starting, bool& supported) {
        HeaderFooter(kind, starting, supported);
      };
    }
    TCustomQKData& root = Data.GetRootData();
    if (root.UseStyleTemplates && Options.TextStyleMode == qkrsAddIfNeeded &&
        Options.ParaStyleMode == qkrsAddIfNeeded && root.StyleTemplateInsertMode != qkstimIgnoreSourceStyleTemplates)
      Reader.OnStyleSheet = [this](TQKRTFReader&) { Templates.Build(Reader, Data.GetQKStyle(), Styles); };
  }

  std::array<TCustomQKData*, 6> HFTargets() const {
    return {Options.HeaderQKData,          Options.FooterQKData,          Options.EvenPagesHeaderQKData,
            Options.EvenPagesFooterQKData, Options.FirstPageHeaderQKData, Options.FirstPageFooterQKData};
  }

  // ---- headers and footers ----

  void HeaderFooter(TQKRTFHeaderFooterType kind, bool starting, bool& supported) {
    if (starting) {
      TCustomQKData* target = Options.GetHFQKData(kind);
      if (!target || target == &Data || HFType != rtf_hf_MainText || !InMain()) return;
      // The main text's pending marker is finished before its document is left.
      Lists.CompleteMarker(Reader, *Current);
      Lists.PushContext();
      target->Clear();
      HFTableBase = Tables.size();
      Current = target;
      HFType = kind;
      supported = true;
      const TQKRTFSectionProperties& sp = Reader.RTFState().FSectProps;
      if (kind == rtf_hf_Header) Options.HeaderYMM = plat::Round(static_cast<double>(sp.FHeaderYTw) * 127 / 7200);
      if (kind == rtf_hf_Footer) Options.FooterYMM = plat::Round(static_cast<double>(sp.FFooterYTw) * 127 / 7200);
    } else if (HFType != rtf_hf_MainText && kind == HFType) {
      // (A group of another kind nested in this one was skipped; its end changes nothing.)
      Lists.CompleteMarker(Reader, *Current);
      CloseTablesAbove(HFTableBase);
      Lists.CompleteMarker(Reader, *Current);
      Current->MassSimpleConcateAll();
      Current = &Data;
      HFType = rtf_hf_MainText;
      Lists.PopContext();
    }
    TCustomQKData& doc = *Current;
    Styles.SetSheet(&doc.GetQKStyle(), &doc.GetRootData());
    Lists.SetKind(HFType, &doc.GetQKStyle(), &doc.GetRootData());
  }

  // ---- hyperlinks ----

  // The hyperlink enclosing what is delivered now, or nullptr.
  const TQKRTFHyperlink* CurrentHyperlink() {
    const std::u16string* code = nullptr;
    if (IsHyperlinkCode(Reader.RTFState().FFieldCode)) {
      code = &Reader.RTFState().FFieldCode;
    } else {
      int depth = Reader.GroupDepth();
      for (int i = depth - 1; i >= 0 && i >= depth - kMaxFieldSearchDepth; --i) {
        const std::u16string& c = Reader.SavedState(i).FFieldCode;
        if (IsHyperlinkCode(c)) {
          code = &c;
          break;
        }
      }
    }
    if (!code) return nullptr;
    if (*code != LinkCode) {
      LinkCode = *code;
      QKRTFParseHyperlink(LinkCode, Link);
      Link.Target = QKRTFPercentDecode(Link.Target);
      if (Options.BasePathLinks) Link.Target = QKRTFResolveLinkTarget(Link.Target, Options.BasePath);
    }
    return &Link;
  }

  // The tag of an item of style `styleNo` inside `link`, and the style it takes, as the
  // document's ReadHyperlink gives them.
  int32_t ReadLink(const TQKRTFHyperlink& link, int32_t styleNo, std::u16string& tag) {
    Current->ReadHyperlink(link.Target, link.Switches, qkrfRTF, styleNo, tag);
    return styleNo;
  }

  // Tag and hint of an item inside `link`; returns the style ReadHyperlink chose.
  int32_t ApplyLink(TCustomQKItemInfo& item, const TQKRTFHyperlink& link, int32_t styleNo) {
    std::u16string tag = item.Tag;
    styleNo = ReadLink(link, styleNo, tag);
    item.Tag = std::move(tag);
    item.Hint = link.Tooltip;
    return styleNo;
  }

  // ---- insertion ----

  // Items go into the loaded document itself (not a note's, a header's or a footer's).
  bool InMain() const { return Current == &Data; }

  TQKRTFPosition AdjustPosition(TQKRTFPosition pos) const {
    if (Options.LineBreaksAsParagraphs && pos == rtf_ts_NewLine) return rtf_ts_NewPara;
    return pos;
  }

  // The paragraph style of the paragraph an item continues.
  int32_t LastParaNo() const {
    int idx = InMain() ? InsertPoint - 1 : Current->GetItemCount() - 1;
    if (idx < 0 || idx >= Current->GetItemCount()) return 0;
    return Current->GetItem(idx).ParaNo;
  }

  int32_t ParaFor(TQKRTFPosition pos) {
    if (pos != rtf_ts_NewPara) return LastParaNo();
    return Styles.ParaStyle(Reader, Reader.RTFState().FParaProps);
  }

  // Inserts an item at `pos`; returns its index in Current.
  int Insert(std::unique_ptr<TCustomQKItemInfo> item, std::string raw, TQKRTFPosition pos) {
    if (pos == rtf_ts_NewPara && Lists.Enabled()) {
      // A numbered paragraph starts with its list marker; the item continues it.
      if (auto marker = Lists.MarkerForParagraph(Reader, *Current)) {
        marker->ParaNo = Styles.ParaStyle(Reader, Reader.RTFState().FParaProps, Lists.FirstIndentOverride());
        item->ParaNo = marker->ParaNo;
        int idx = Place(std::move(marker), {}, rtf_ts_NewPara);
        Lists.MarkerInserted(*Current, idx);
        pos = rtf_ts_ContinuePara;
      }
    }
    return Place(std::move(item), std::move(raw), pos);
  }

  int Place(std::unique_ptr<TCustomQKItemInfo> item, std::string raw, TQKRTFPosition pos) {
    if (pos == rtf_ts_ContinuePara)
      item->SetSameAsPrev(true);
    else if (pos == rtf_ts_NewLine || !AllowNewPara)
      item->SetBR(true);
    if (!BookmarkName.empty()) {
      item->Checkpoint = std::make_unique<TQKCPInfo>();
      item->Checkpoint->Name = std::move(BookmarkName);
      BookmarkName.clear();
    }
    if (PageBreak && PageBreakData == Current) {
      item->SetPageBreakBefore(true);
      PageBreak = false;
    }
    TCustomQKData& doc = *Current;
    if (!Tables.empty() && &Tables.back()->CurrentCell() == &doc) {
      // Something went into the row being read; a page break in its empty first cell
      // belongs to the row.
      TQKRTFTableBuild& t = *Tables.back();
      if (t.CurrentCol() == 0 && doc.GetItemCount() == 0 && item->PageBreakBefore()) t.RowPageBreakBefore = true;
      t.RowFinished = false;
    }
    int at = InMain() ? InsertPoint : doc.GetItemCount();
    if (at == 0 || doc.GetItem(at - 1).IsFullWidth()) {
      // Nothing before to continue: the item starts a paragraph (a leading \line too).
      item->SetSameAsPrev(false);
      item->SetBR(false);
    }
    if (InMain()) SectionAndParagraphBreaks(*item, at);
    if (InMain()) {
      if (FirstTime) {
        FirstTime = false;
        int index = InsertPoint;
        if (!doc.InsertFirstQKFItem(index, std::move(raw), std::move(item))) {
          Options.FailedBecauseOfProtect = true;
          throw TLoadStopped{};
        }
        InsertPoint = index;
        return InsertPoint - 1;
      }
      doc.InsertItemR(InsertPoint, std::move(raw), std::move(item));
      return InsertPoint++;
    }
    doc.InsertItemR(at, std::move(raw), std::move(item));
    return at;
  }

  // The face of the current run: a SYMBOL field's font, else the font table's.
  std::u16string_view RunFontName(const TQKRTFCharProperties& cp) const {
    if (!cp.FFontName.empty()) return cp.FFontName;
    const TQKRTFFontList& fonts = Reader.FontTable();
    return fonts.IsValidIndex(cp.FFontIndex) ? std::u16string_view(fonts[cp.FFontIndex].Name) : std::u16string_view();
  }

  // The first item of a section starts a page unless the section asks for no break
  // (\sbknone); column and even/odd-page breaks start a page too. A paragraph with
  // \pagebb starts a page wherever in the paragraph the word appears: the paragraph's
  // first item takes the break.
  //
  // A section whose page (size, orientation or margins) differs from the one before
  // starts a page even when it asks for no break: a page has one size and one text
  // area, so the change takes effect on the first page the section starts.
  void SectionAndParagraphBreaks(TCustomQKItemInfo& item, int at) {
    const bool paraStart = item.IsParaStart();
    if (paraStart) ParaStartItem = at;
    if (paraStart && (SectionEnded || !SectionPageRead)) {
      const TQKRTFSectionPage page = SectionPage();
      const bool changed = !(page == (SectionPages.empty() ? DocumentPage() : SectionPages.back().second));
      if (changed) SectionPages.emplace_back(at, page);
      if (SectionEnded && (changed || Reader.RTFState().FSectProps.FSectionBreakType != rtf_sbk_None))
        item.SetPageBreakBefore(true);
      SectionEnded = false;
      SectionPageRead = true;
    }
    if (Reader.RTFState().FParaProps.FPageBreakBefore) {
      if (paraStart)
        item.SetPageBreakBefore(true);
      else if (ParaStartItem >= 0 && ParaStartItem < Current->GetItemCount())
        Current->GetItem(ParaStartItem).SetPageBreakBefore(true);
    }
  }

  bool HiddenSkipped() const { return Options.SkipHiddenText && Reader.RTFState().FCharProps.FHidden; }

  // ---- text ----

  // Small capitals and word-only underline cut a run in pieces: lower-case letters become
  // capitals at 80 % of the size, and blanks lose the underline. Gives false when the
  // run has neither effect.
  bool NewTextWithEffects(std::string_view text8, std::u16string_view text16, bool wide, TQKRTFPosition pos) {
    TQKRTFCharProperties& cp = Reader.RTFState().FCharProps;
    if (InEffects || !(cp.FSmallCaps || cp.FWordUnderline)) return false;
    std::u16string text =
        wide ? std::u16string(text16) : plat::AnsiToUnicode(text8, static_cast<int>(Reader.GetCurrentRunCodePage()));
    if (text.empty()) return false;
    const int32_t size = cp.FSizeDouble;
    const bool smallCaps = cp.FSmallCaps, wordOnly = cp.FWordUnderline, underline = cp.HasStyle(fsUnderline);
    auto kindOf = [&](char16_t c) {
      int k = 0;
      if (smallCaps && !(c >= 0xD800 && c <= 0xDFFF) && u_islower(c)) k |= 1;
      if (wordOnly && (c == u' ' || c == u'\t' || c == 0xA0)) k |= 2;
      return k;
    };
    InEffects = true;
    for (size_t start = 0; start < text.size();) {
      const int kind = kindOf(text[start]);
      size_t end = start + 1;
      while (end < text.size() && kindOf(text[end]) == kind) ++end;
      std::u16string piece = text.substr(start, end - start);
      if (kind & 1) {
        for (char16_t& c : piece) {
          const UChar32 u = u_toupper(c);
          if (u <= 0xFFFF && !(u >= 0xD800 && u <= 0xDFFF)) c = static_cast<char16_t>(u);
        }
      }
      cp.FSizeDouble = (kind & 1) ? std::max(1, size * 4 / 5) : size;
      cp.SetStyle(fsUnderline, underline && !(kind & 2));
      try {
        NewText({}, piece, true, start == 0 ? pos : rtf_ts_ContinuePara);
      } catch (...) {
        InEffects = false;
        cp.FSizeDouble = size;
        cp.SetStyle(fsUnderline, underline);
        throw;
      }
      start = end;
    }
    InEffects = false;
    cp.FSizeDouble = size;
    cp.SetStyle(fsUnderline, underline);
    return true;
  }

  void NewText(std::string_view text8, std::u16string_view text16, bool wide, TQKRTFPosition pos) {
    if (NewTextWithEffects(text8, text16, wide, pos)) return;
    if (HiddenSkipped()) return;
    if (pos == rtf_ts_ContinuePara && text8.empty() && text16.empty()) return;
    // The empty run that ends a cell adds nothing after a nested table.
    if (Reader.EndingCell() && text8.empty() && text16.empty() && !InMain() && Current->GetItemCount() > 0 &&
        Current->GetItem(Current->GetItemCount() - 1).IsFullWidth())
      return;
    pos = AdjustPosition(pos);
    const TQKRTFCharProperties& cp = Reader.RTFState().FCharProps;
    const TQKRTFHyperlink* link = CurrentHyperlink();
    TQKRTFRunKind kind;
    kind.Jump = link != nullptr;
    kind.Unicode = wide ? (Options.UnicodeMode != qkruNoUnicode) : (Options.UnicodeMode == qkruOnlyUnicode);
    int32_t paraNo = ParaFor(pos);
    int32_t styleNo = Styles.TextStyle(Reader, cp, kind);
    TQKStyle& sheet = Current->GetQKStyle();
    bool isTab = wide ? (text16.size() == 1 && text16[0] == u'\t') : (text8.size() == 1 && text8[0] == '\t');
    if (isTab && sheet.SpacesInTab == 0) {
      auto tab = std::make_unique<TQKTabItemInfo>();
      tab->SetAssociatedTextStyleNo(styleNo);
      tab->ParaNo = paraNo;
      if (link) ApplyLink(*tab, *link, qksTab);
      Insert(std::move(tab), {}, pos);
      return;
    }
    std::string raw;
    if (kind.Unicode) {
      plat::TSymbolFont symbol = QKRTFMappedSymbolFont(RunFontName(cp));
      if (symbol != plat::TSymbolFont::None) {
        std::u16string text = wide ? std::u16string(text16) : QKRTFSymbolBytesToText(symbol, text8);
        QKRTFMapSymbolCodes(symbol, text);
        raw = RawUnicode(text);
      } else if (wide) {
        raw = RawUnicode(text16);
      } else {
        raw = RawUnicode(plat::AnsiToUnicode(text8, static_cast<int>(Reader.GetCurrentRunCodePage())));
      }
    } else {
      raw = wide ? Reader.UnicodeToAnsi(text16) : std::string(text8);
    }
    Current->ReplaceTabs(raw, kind.Unicode);
    auto item = std::make_unique<TQKTextItemInfo>(styleNo);
    item->ParaNo = paraNo;
    if (kind.Unicode) item->ItemOptions.Include(qkioUnicode);
    if (link) {
      // The host may pick another text style of the same kind for the link.
      int32_t chosen = ApplyLink(*item, *link, styleNo);
      if (chosen >= 0 && chosen < sheet.TextStyles.Count() && sheet.TextStyles[chosen].Unicode == kind.Unicode)
        item->StyleNo = chosen;
    }
    Insert(std::move(item), std::move(raw), pos);
  }

  // ---- pictures ----

  void NewPicture(TQKRTFPicture* pic, TQKRTFPosition pos, const std::u16string& fileName, bool& inserted) {
    if (HiddenSkipped()) return;
    std::unique_ptr<TQKGraphic> graphic;
    if (pic) graphic = QKRTFDecodePicture(*pic, GetScreenPixelsPerInch(), Options.ExtractMetafileBitmaps);
    InsertPicture(pic, std::move(graphic), pos, fileName, inserted);
  }

  // One attempt to load an included picture: the host first, then the document's folder.
  std::unique_ptr<TQKGraphic> LoadIncluded(const std::u16string& name, bool& invalid, std::u16string& path) {
    std::unique_ptr<TQKGraphic> graphic;
    invalid = false;
    try {
      if (Options.OnImportPicture) Options.OnImportPicture(name, graphic, invalid);
    } catch (...) {
      graphic.reset();
      invalid = false;
    }
    if (graphic && graphic->IsEmpty()) graphic.reset();
    if (graphic) {
      path = name;
      return graphic;
    }
    invalid = false;
    std::filesystem::path file;
    if (!QKRTFIncludedPicturePath(name, Options.BasePath, file)) return nullptr;
    graphic = QKGraphicHandler().LoadFromFile(file.string());
    if (graphic && graphic->IsEmpty()) graphic.reset();
    if (graphic) path = plat::Utf8ToUtf16(file.string());
    return graphic;
  }

  // A picture file named by an INCLUDEPICTURE field; false (the field result is read)
  // when it cannot be opened safely or decoded. A stand-in the host marks invalid goes
  // back to the reader, which shows it only if the result brings no picture.
  bool IncludePicture(const std::u16string& name, TQKRTFPosition pos,
                      std::unique_ptr<TQKAbstractGraphic>& placeholder) {
    if (HiddenSkipped()) return false;
    std::u16string path;
    bool invalid = false;
    std::unique_ptr<TQKGraphic> graphic = LoadIncluded(name, invalid, path);
    if (!graphic || invalid) {
      std::u16string decoded = QKRTFPercentDecode(name);
      if (decoded != name) {
        bool invalid2 = false;
        std::u16string path2;
        if (auto second = LoadIncluded(decoded, invalid2, path2)) {
          graphic = std::move(second);
          invalid = invalid2;
          path = std::move(path2);
        }
      }
    }
    if (!graphic) return false;
    if (invalid) {
      placeholder = std::move(graphic);
      return false;
    }
    QKGraphicHandler().AfterImportGraphic(*graphic);
    bool inserted = false;
    InsertPicture(nullptr, std::move(graphic), pos, path, inserted);
    return inserted;
  }

  void FieldPlaceholder(std::unique_ptr<TQKAbstractGraphic>& g, TQKRTFPosition pos, bool& inserted) {
    if (HiddenSkipped()) return;
    auto* graphic = dynamic_cast<TQKGraphic*>(g.get());
    if (!graphic) return;
    g.release();
    InsertPicture(nullptr, std::unique_ptr<TQKGraphic>(graphic), pos, {}, inserted);
  }

  void InsertPicture(TQKRTFPicture* pic, std::unique_ptr<TQKGraphic> graphic, TQKRTFPosition pos,
                     const std::u16string& fileName, bool& inserted) {
    pos = AdjustPosition(pos);
    TQKStyle& sheet = Current->GetQKStyle();
    const TQKRTFHyperlink* link = CurrentHyperlink();
    if (Options.OnCustomImageItem) {
      std::unique_ptr<TCustomQKItemInfo> custom;
      Options.OnCustomImageItem(*Current, graphic, link != nullptr, custom, pic, fileName);
      if (!custom) return;
      if (link) ApplyLink(*custom, *link, custom->StyleNo);
      custom->ParaNo = ParaFor(pos);
      Insert(std::move(custom), {}, pos);
      inserted = true;
      return;
    }
    if (!graphic) {
      if (pic && pic->FShpPict) return;  // the \nonshppict copy is used instead
      graphic = QKRTFPlaceholderPicture();
    }
    std::u16string tag;
    int32_t kind = link ? ReadLink(*link, qksPicture, tag) : qksPicture;
    std::unique_ptr<TQKGraphicItemInfo> item =
        kind == qksPicture ? std::make_unique<TQKGraphicItemInfo>() : std::make_unique<TQKHotGraphicItemInfo>();
    item->VAlign = qkvaBaseline;
    if (sheet.Units == qkstuTwips) {
      // A new item's own lengths (spacing) are pixels; the sheet measures in twips.
      TQKStyleLengths pixels;
      item->ConvertToDifferentUnits(pixels, qkstuTwips);
    }
    const int32_t gw = graphic->Width(), gh = graphic->Height();
    bool scaled = pic && (QKGraphicHandler().GetGraphicType(*graphic) == qkgtMetafile || pic->FPicScaleX != 100 ||
                          pic->FPicScaleY != 100);
    if (pic && (scaled || pic->SuggestedWidthTw > 0 || pic->SuggestedHeightTw > 0)) {
      auto size = [&](int32_t suggestedTw, int32_t own, int32_t scale) -> int32_t {
        int32_t ownUnits = sheet.PixelsToUnits(own);
        int32_t v = suggestedTw > 0 ? sheet.TwipsToUnits(suggestedTw) : ownUnits;
        if (scaled) return plat::Round(static_cast<double>(v) / 100.0 * scale);
        return v != ownUnits ? v : 0;
      };
      item->ImageWidth = size(pic->SuggestedWidthTw, gw, pic->FPicScaleX);
      item->ImageHeight = size(pic->SuggestedHeightTw, gh, pic->FPicScaleY);
    }
    item->Image = std::move(graphic);
    item->ParaNo = ParaFor(pos);
    if (link) {
      item->Tag = std::move(tag);
      item->Hint = link->Tooltip;
    }
    if (Options.StoreImagesFileNames) item->ImageFileName = fileName;
    Insert(std::move(item), {}, pos);
    inserted = true;
  }

  // ---- fields ----

  template <class Item>
  void InsertField(std::unique_ptr<Item> item, TQKRTFPosition pos) {
    if (const TQKRTFHyperlink* link = CurrentHyperlink()) ApplyLink(*item, *link, item->StyleNo);
    Insert(std::move(item), {}, pos);
  }

  int32_t FieldTextStyle() {
    TQKRTFRunKind kind;
    kind.Unicode = Options.UnicodeMode == qkruOnlyUnicode;
    kind.Jump = CurrentHyperlink() != nullptr;
    return Styles.TextStyle(Reader, Reader.RTFState().FCharProps, kind);
  }

  void NewSeq(TQKRTFPosition pos, const std::u16string& name, TQKRTFSeqType type, bool reset, int32_t startFrom) {
    if (HiddenSkipped()) return;
    pos = AdjustPosition(pos);
    std::u16string seqName = name;
    // Names the notes number with are reserved for them.
    if (plat::EqualsNoCase(seqName, TQKFootnoteItemInfo::kSeqName) ||
        plat::EqualsNoCase(seqName, TQKEndnoteItemInfo::kSeqName))
      seqName.insert(seqName.begin(), u'_');
    int32_t paraNo = ParaFor(pos);
    auto item = std::make_unique<TQKSeqItemInfo>(Current, reset, startFrom, FieldTextStyle(),
                                                 static_cast<TQKSeqType>(type), seqName);
    item->ParaNo = paraNo;
    InsertField(std::move(item), pos);
  }

  void NewPageField(TQKRTFPosition pos, TQKRTFPageNumberType type, bool count) {
    if (HiddenSkipped()) return;
    pos = AdjustPosition(pos);
    int32_t paraNo = ParaFor(pos);
    int32_t style = FieldTextStyle();
    if (count) {
      auto item = std::make_unique<TQKPageCountItemInfo>(Current, style, static_cast<TQKPageNumberType>(type));
      item->ParaNo = paraNo;
      InsertField(std::move(item), pos);
    } else {
      auto item = std::make_unique<TQKPageNumberItemInfo>(Current, style, static_cast<TQKPageNumberType>(type));
      item->ParaNo = paraNo;
      InsertField(std::move(item), pos);
    }
  }

  // ---- notes ----

  // The pending note reference, checked against its document, its range and its kind.
  TQKNoteReferenceItemInfo* PendingReference() const {
    if (LastNoteRefIndex < 0 || LastNoteRefData != Current || LastNoteRefIndex >= Current->GetItemCount())
      return nullptr;
    return dynamic_cast<TQKNoteReferenceItemInfo*>(&Current->GetItem(LastNoteRefIndex));
  }

  void InsertReference(TQKRTFPosition pos, int32_t styleNo) {
    pos = AdjustPosition(pos);
    int32_t paraNo = ParaFor(pos);
    auto ref = std::make_unique<TQKNoteReferenceItemInfo>(Current, styleNo);
    ref->ParaNo = paraNo;
    LastNoteRefIndex = Insert(std::move(ref), {}, pos);
    LastNoteRefData = Current;
  }

  // Cuts the last character of the text item before the insertion point; gives it as
  // UTF-16 (a whole surrogate pair or double-byte character) and that item's style.
  bool CutLastCharacter(std::u16string& mark, int32_t& styleNo) {
    int idx = InMain() ? InsertPoint - 1 : Current->GetItemCount() - 1;
    if (InMain() && FirstTime) return false;
    if (idx < 0 || idx >= Current->GetItemCount()) return false;
    TCustomQKItemInfo& item = Current->GetItem(idx);
    if (!item.IsText() || item.ItemText.empty()) return false;
    styleNo = item.StyleNo;
    std::string raw = item.ItemText.str();
    if (item.ItemOptions.Has(qkioUnicode)) {
      size_t units = raw.size() / 2;
      if (units == 0) return false;
      auto unitAt = [&](size_t i) {
        return static_cast<char16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
      };
      size_t cut = 1;
      char16_t last = unitAt(units - 1);
      if (last >= 0xDC00 && last <= 0xDFFF && units >= 2) {
        char16_t prev = unitAt(units - 2);
        if (prev >= 0xD800 && prev <= 0xDBFF) cut = 2;
      }
      for (size_t i = units - cut; i < units; ++i) mark.push_back(unitAt(i));
      raw.resize((units - cut) * 2);
      item.ItemText = raw;
    } else {
      const TQKStyle& sheet = Current->GetQKStyle();
      int cpNo = plat::CharsetToCodePage(sheet.TextStyles[item.StyleNo].Charset, sheet.DefCodePage);
      size_t start = 0, lastStart = 0;
      while (start < raw.size()) {
        lastStart = start;
        bool lead = plat::IsLeadByte(cpNo, static_cast<uint8_t>(raw[start]));
        start += (lead && start + 1 < raw.size()) ? 2 : 1;
      }
      mark = plat::AnsiToUnicode(std::string_view(raw).substr(lastStart), cpNo);
      raw.resize(lastStart);
      item.ItemText = raw;
    }
    return true;
  }

  std::unique_ptr<TCustomQKNoteItemInfo> MakeNote(bool endnote, int32_t styleNo) {
    if (endnote) return std::make_unique<TQKEndnoteItemInfo>(Current, false, 1, styleNo);
    return std::make_unique<TQKFootnoteItemInfo>(Current, false, 1, styleNo);
  }

  // Puts a note in place of the item at `index` of Current, with its paragraph, options,
  // checkpoint name and tag.
  TCustomQKNoteItemInfo* ReplaceWithNote(int index, bool endnote, const std::u16string& mark) {
    TCustomQKItemInfo& old = Current->GetItem(index);
    int32_t style = old.GetAssociatedTextStyleNo() >= 0 ? old.GetAssociatedTextStyleNo() : 0;
    std::unique_ptr<TCustomQKNoteItemInfo> note = MakeNote(endnote, style);
    note->ParaNo = old.ParaNo;
    note->ItemOptions = old.ItemOptions;
    note->Tag = old.Tag;
    note->Hint = old.Hint;
    if (!mark.empty()) note->FormatString = mark;
    std::u16string cpName;
    bool hasCP = old.Checkpoint != nullptr;
    if (hasCP) cpName = old.Checkpoint->Name;
    Current->DeleteItems(index, 1);
    if (hasCP) {
      note->Checkpoint = std::make_unique<TQKCPInfo>();
      note->Checkpoint->Name = cpName;
    }
    TCustomQKNoteItemInfo* raw = note.get();
    Current->InsertItemR(index, {}, std::move(note));
    return raw;
  }

  void Note(TQKRTFNoteEventType what, TQKRTFPosition pos) {
    switch (what) {
      case rtf_ne_Character: {
        if (HiddenSkipped()) return;
        int32_t style = NoteCharTextStyleNo;
        if (style < 0) {
          TQKRTFRunKind kind;
          kind.Unicode = Options.UnicodeMode == qkruOnlyUnicode;
          kind.NoteReference = true;
          style = Styles.TextStyle(Reader, Reader.RTFState().FCharProps, kind);
        }
        NoteCharTextStyleNo = -1;
        InsertReference(pos, style);
        break;
      }
      case rtf_ne_Start: {
        std::u16string mark;
        if (!PendingReference()) {
          int32_t style = 0;
          std::u16string cut;
          if (CutLastCharacter(cut, style)) mark = cut.empty() ? u"?" : cut;
          if (!mark.empty() && (mark.size() > 2 || (mark.size() == 2 && !(mark[0] >= 0xD800 && mark[0] <= 0xDBFF))))
            mark = u"?";
          InsertReference(pos, style);
        }
        TQKNoteReferenceItemInfo* ref = PendingReference();
        if (!ref) return;
        TCustomQKNoteItemInfo* note = ReplaceWithNote(LastNoteRefIndex, false, mark);
        SubData.push_back({Current, Tables.size()});
        Lists.PushContext();
        Current = &note->EnsureDocument(Current->GetQKStyle());
        NoteOwnerIndex = LastNoteRefIndex;
        NoteOwnerData = SubData.back().PrevQKData;
        LastNoteRefIndex = -1;
        LastNoteRefData = nullptr;
        break;
      }
      case rtf_ne_EndNote: {
        // The note turns out to be an endnote: while its document is still empty the
        // footnote in the enclosing document becomes an endnote.
        if (SubData.empty() || !NoteOwnerData || Current->GetItemCount() > 0) break;
        // A table opened in the note already lives in the footnote's document, which
        // turning the note into an endnote would free: such a note stays a footnote.
        if (Tables.size() > SubData.back().TableBase) break;
        if (NoteOwnerIndex < 0 || NoteOwnerIndex >= NoteOwnerData->GetItemCount()) break;
        auto* foot = dynamic_cast<TQKFootnoteItemInfo*>(&NoteOwnerData->GetItem(NoteOwnerIndex));
        if (!foot) break;
        std::u16string mark = foot->FormatString;
        TCustomQKData* inner = Current;
        Current = NoteOwnerData;
        TCustomQKNoteItemInfo* endnote = ReplaceWithNote(NoteOwnerIndex, true, mark);
        (void)inner;
        Current = &endnote->EnsureDocument(NoteOwnerData->GetQKStyle());
        LastNoteRefIndex = -1;
        LastNoteRefData = nullptr;
        break;
      }
      case rtf_ne_End: {
        if (SubData.empty()) break;
        Lists.CompleteMarker(Reader, *Current);
        CloseTablesAbove(SubData.back().TableBase);
        Lists.CompleteMarker(Reader, *Current);
        Current->MassSimpleConcateAll();
        Current = SubData.back().PrevQKData;
        SubData.pop_back();
        Lists.PopContext();
        LastNoteRefIndex = -1;
        LastNoteRefData = nullptr;
        NoteOwnerData = nullptr;
        NoteOwnerIndex = -1;
        {
          int noteIndex = InMain() ? InsertPoint - 1 : Current->GetItemCount() - 1;
          if (noteIndex >= 0 && noteIndex < Current->GetItemCount()) Current->AfterReadNote(noteIndex);
        }
        break;
      }
    }
  }

  // ---- tables ----

  // The innermost table of the place being read (a note or header has its own).
  TQKRTFTableBuild* TopTable() {
    if (Tables.empty()) return nullptr;
    TQKRTFTableBuild* t = Tables.back().get();
    size_t base = HFType != rtf_hf_MainText ? HFTableBase : (SubData.empty() ? 0 : SubData.back().TableBase);
    if (Tables.size() <= base) return nullptr;
    if (!t->IsCollectorCell(Current)) return nullptr;
    return t;
  }

  void Table(TQKRTFTableEventKind kind, bool& processed) {
    switch (kind) {
      case qkf_tbl_TableStart:
        StartTable();
        break;
      case qkf_tbl_CellEnd:
        CellEnd();
        break;
      case qkf_tbl_RowEnd:
        RowEnd();
        break;
      case qkf_tbl_TableEnd:
      case qkf_tbl_TableForcedEnd:
      case qkf_tbl_TableLastRowEnd:
        processed = EndTable(kind, false);
        break;
    }
  }

  void StartTable() {
    auto t = std::make_unique<TQKRTFTableBuild>(Current->GetQKStyle(), Current);
    if (PageBreak && PageBreakData == Current) {
      t->TablePageBreakBefore = true;
      PageBreak = false;
    }
    t->BookmarkName = std::move(BookmarkName);
    BookmarkName.clear();
    if (!LastRowForNewTable.empty()) {
      t->TakeCollector(std::move(LastRowForNewTable), LastRowCol);
      LastRowForNewTable.clear();
    }
    Current = &t->CurrentCell();
    Tables.push_back(std::move(t));
  }

  bool Hidden() const { return Reader.RTFState().FCharProps.FHidden; }

  void CellEnd() {
    TQKRTFTableBuild* t = TopTable();
    if (!t) return;
    if (!Hidden()) t->Hidden = false;
    if (t->IsLastRow) {
      // The row before ended its table: this cell starts the next one.
      t->IsLastRow = false;
      LastRowForNewTable = t->ReleaseCollector(LastRowCol);
      Current = &t->CurrentCell();
      EndTable(qkf_tbl_TableLastRowEnd, true);
      StartTable();
      t = Tables.back().get();
    }
    if (t->CurrentCell().GetItemCount() == 0) {
      NewText({}, {}, false, rtf_ts_NewPara);
      if (t->CurrentCell().GetItemCount() == 0) t->CurrentCell().AddNLR({}, 0, Styles.EmptyParaStyle());
    }
    Lists.CompleteMarker(Reader, *Current);
    Current = &t->NextCell();
  }

  void RowEnd() {
    TQKRTFTableBuild* t = TopTable();
    if (!t) return;
    t->EndRow(Reader.RTFState().GetRowProps());
    if (!Hidden()) t->Hidden = false;
    Current = &t->CurrentCell();
  }

  // Moves items taken out of a cell to the reading position of Current.
  void PlaceExtracted(std::vector<std::unique_ptr<TCustomQKItemInfo>> items) {
    if (items.empty()) return;
    const int n = static_cast<int>(items.size());
    items.front()->ItemOptions.Exclude(qkioSameAsPrev).Exclude(qkioBR);
    if (InMain()) {
      Current->InsertExtractedItems(InsertPoint, std::move(items));
      InsertPoint += n;
      FirstTime = false;
    } else {
      Current->InsertExtractedItems(Current->GetItemCount(), std::move(items));
    }
  }

  // Ends the innermost table (`forced`: whatever the place being read). A table whose
  // row is not finished stays open for qkf_tbl_TableEnd (false is answered).
  bool EndTable(TQKRTFTableEventKind kind, bool forced) {
    TQKRTFTableBuild* t = forced ? (Tables.empty() ? nullptr : Tables.back().get()) : TopTable();
    if (!t) return true;
    if (kind == qkf_tbl_TableEnd && !t->RowFinished && !forced) return false;
    std::unique_ptr<TQKRTFTableBuild> owned = std::move(Tables.back());
    Tables.pop_back();
    Current = owned->Holder();
    // A page break read inside the table applies to what follows it.
    const bool breakAfter = PageBreak && owned->Owns(PageBreakData);
    if (breakAfter) PageBreak = false;
    TQKRTFTableOptions opt;
    opt.EmptyPara = Styles.EmptyParaStyle();
    opt.UseSingleCellPadding = Options.UseSingleCellPadding;
    opt.ExplicitTableWidth = Options.ExplicitTableWidth;
    opt.AutoHideTableGridLines = Options.AutoHideTableGridLines;
    std::vector<TQKRTFBuiltTable> built = owned->Build(opt);
    std::u16string heldBookmark = std::move(BookmarkName);
    BookmarkName = std::move(owned->BookmarkName);
    bool first = true;
    for (TQKRTFBuiltTable& b : built) {
      TQKAlignment align = qkaLeft;
      if (b.AlignmentDefined)
        align = b.Alignment == rtf_al_Right ? qkaRight : b.Alignment == rtf_al_Center ? qkaCenter : qkaLeft;
      b.Table->ParaNo = Styles.TableParaStyle(align, Current->GetQKStyle().TwipsToUnits(b.LeftTw));
      if (first && owned->TablePageBreakBefore) b.Table->SetPageBreakBefore(true);
      first = false;
      Place(std::move(b.Table), {}, rtf_ts_NewPara);
    }
    if (!BookmarkName.empty() && heldBookmark.empty()) heldBookmark = std::move(BookmarkName);
    BookmarkName = std::move(heldBookmark);
    if (breakAfter) {
      PageBreak = true;
      PageBreakData = Current;
    }
    if (kind != qkf_tbl_TableLastRowEnd) {
      // The content of an unfinished last row follows the table.
      for (auto& cell : owned->TakeUnfinishedCells()) PlaceExtracted(cell->ExtractAllItems());
      LastNoteRefIndex = -1;
      LastNoteRefData = nullptr;
    }
    return true;
  }

  // Ends the tables opened after the first `base` ones, innermost first.
  void CloseTablesAbove(size_t base) {
    while (Tables.size() > base) EndTable(qkf_tbl_TableForcedEnd, true);
  }

  // ---- section pages ----

  // The page of the document, as its pages show it (width across), in twips.
  TQKRTFSectionPage DocumentPage() const {
    const TQKRTFDocProperties& dp = Reader.DocProps();
    TQKRTFSectionPage page{dp.FPaperWidthTw,  dp.FPaperHeightTw, dp.FLeftMarginTw,
                           dp.FRightMarginTw, dp.FTopMarginTw,   dp.FBottomMarginTw};
    if (dp.FLandscape != (page.Width > page.Height) && page.Width != page.Height) std::swap(page.Width, page.Height);
    return page;
  }

  // The page of the current section: its own values, the document's where it gives none.
  TQKRTFSectionPage SectionPage() const {
    const TQKRTFSectionProperties& sp = Reader.RTFState().FSectProps;
    const TQKRTFDocProperties& dp = Reader.DocProps();
    auto own = [](int32_t value, int32_t document) { return value != kQKRTFSectionUnset ? value : document; };
    const bool sized = sp.FPageWidthTw > 0 && sp.FPageHeightTw > 0;
    TQKRTFSectionPage page = sized ? TQKRTFSectionPage{sp.FPageWidthTw, sp.FPageHeightTw} : DocumentPage();
    page.Left = own(sp.FLeftMarginTw, dp.FLeftMarginTw);
    page.Right = own(sp.FRightMarginTw, dp.FRightMarginTw);
    page.Top = own(sp.FTopMarginTw, dp.FTopMarginTw);
    page.Bottom = own(sp.FBottomMarginTw, dp.FBottomMarginTw);
    if (sp.FLandscape && page.Width < page.Height) std::swap(page.Width, page.Height);
    return page;
  }

  void StoreSectionPages(TQKDocParameters& p) const {
    p.Sections.clear();
    for (const auto& [itemNo, page] : SectionPages)
      p.Sections.push_back(TQKPageSection{itemNo, p.FromTwips(page.Width), p.FromTwips(page.Height),
                                          p.FromTwips(page.Left), p.FromTwips(page.Right), p.FromTwips(page.Top),
                                          p.FromTwips(page.Bottom)});
  }

  // ---- document parameters ----

  void EndParsing() {
    if (InsertFlag) return;
    const TQKRTFDocProperties& dp = Reader.DocProps();
    if (Options.ReadDocParameters) {
      TQKDocParameters* p = Data.GetRootData().GetDocParameters(true);
      if (p) {
        p->PageWidth = p->FromTwips(dp.FPaperWidthTw);
        p->PageHeight = p->FromTwips(dp.FPaperHeightTw);
        p->LeftMargin = p->FromTwips(dp.FLeftMarginTw);
        p->RightMargin = p->FromTwips(dp.FRightMarginTw);
        p->TopMargin = p->FromTwips(dp.FTopMarginTw);
        p->BottomMargin = p->FromTwips(dp.FBottomMarginTw);
        p->ZoomPercent = dp.FViewScale;
        p->FacingPages = dp.FFacingPages;
        p->ZoomMode = dp.FZoomKind == rtf_zk_FullPage  ? qkzmFullPage
                      : dp.FZoomKind == rtf_zk_BestFit ? qkzmPageWidth
                                                       : qkzmCustom;
        p->MirrorMargins = dp.FMirrorMargins;
        p->Author = dp.FAuthor;
        p->Title = dp.FTitle;
        p->Comments = dp.FComments;
        p->Subject = dp.FSubject;
        p->Keywords = dp.FKeywords;
        p->Creator = dp.FGenerator;
        p->Orientation = dp.FLandscape ? poLandscape : poPortrait;
        const TQKRTFSectionProperties& sp = Reader.RTFState().FSectProps;
        if (sp.FFooterYTw > 0) p->FooterY = p->FromTwips(sp.FFooterYTw);
        if (sp.FHeaderYTw > 0) p->HeaderY = p->FromTwips(sp.FHeaderYTw);
        p->TitlePage = sp.FHasTitlePage;
        StoreSectionPages(*p);
      }
    }
    if (!Options.IgnoreNotes) {
      TQKStyle& sheet = Data.GetQKStyle();
      sheet.FootnotePageReset = dp.FFootnotePageRestart;
      const TQKSeqType footnotes =
          dp.FFootnoteNumbering >= 0 ? static_cast<TQKSeqType>(dp.FFootnoteNumbering) : sheet.FootnoteNumbering;
      const TQKSeqType endnotes =
          dp.FEndnoteNumbering >= 0 ? static_cast<TQKSeqType>(dp.FEndnoteNumbering) : sheet.EndnoteNumbering;
      if (footnotes != sheet.FootnoteNumbering || endnotes != sheet.EndnoteNumbering) {
        sheet.FootnoteNumbering = footnotes;
        sheet.EndnoteNumbering = endnotes;
        RenumberNotes(Data.GetRootData());
      }
    }
  }

  // The notes' texts, and the references inside their documents, in the numbering the
  // document asked for.
  static void RenumberNotes(TCustomQKData& root) {
    TQKSeqList* list = QKGetSeqList(root, false);
    if (!list) return;
    list->RecalcDisplayStrings();
    for (int i = 0; i < list->Count(); ++i) {
      auto* note = dynamic_cast<TCustomQKNoteItemInfo*>(&list->Item(i));
      TCustomQKData* doc = note ? note->Document() : nullptr;
      if (!doc) continue;
      for (int k = 0; k < doc->GetItemCount(); ++k)
        if (auto* ref = dynamic_cast<TQKNoteReferenceItemInfo*>(&doc->GetItem(k))) ref->UpdateFromNote();
    }
  }

  TQKRTFReaderProperties& Options;  // the reading options, hooks and targets of this load
  TCustomQKData& Data;
  TCustomQKData* Current;
  TQKRTFStyleMaker Styles;
  TQKRTFLists Lists;
  TQKRTFStyleTemplateMap Templates;
  TQKRTFHeaderFooterType HFType = rtf_hf_MainText;
  std::vector<TSubDataInfo> SubData;
  bool InsertFlag = false;
  bool FirstTime = true;
  bool AllowNewPara = true;
  int InsertPoint = 0;
  std::u16string BookmarkName;
  bool PageBreak = false;
  TCustomQKData* PageBreakData = nullptr;
  bool InEffects = false;        // a run cut by its character effects is being inserted
  bool SectionEnded = false;     // the next paragraph of the main text starts a section
  int ParaStartItem = -1;        // index of the main text's latest paragraph start
  bool SectionPageRead = false;  // the first section's page was compared
  // Where the page changes: the first item of the section and its page.
  std::vector<std::pair<int, TQKRTFSectionPage>> SectionPages;
  int LastNoteRefIndex = -1;
  TCustomQKData* LastNoteRefData = nullptr;
  int32_t NoteCharTextStyleNo = -1;
  TCustomQKData* NoteOwnerData = nullptr;  // the document holding the open note
  int NoteOwnerIndex = -1;
  std::u16string LinkCode;
  TQKRTFHyperlink Link;
  std::vector<std::unique_ptr<TQKRTFTableBuild>> Tables;  // open tables, innermost last
  std::vector<std::unique_ptr<TQKTableCellData>> LastRowForNewTable;
  int LastRowCol = 0;
  size_t HFTableBase = 0;  // tables open when the header or footer started
};

// ---------------------------------------------------------------------------------------

TQKRTFReaderProperties::TQKRTFReaderProperties() = default;
TQKRTFReaderProperties::~TQKRTFReaderProperties() = default;

void TQKRTFReaderProperties::SetTextStyleNo(int32_t v) {
  if (v < 0) throw std::invalid_argument("Value must not be negative");
  FTextStyleNo = v;
}

void TQKRTFReaderProperties::SetParaStyleNo(int32_t v) {
  if (v < 0) throw std::invalid_argument("Value must not be negative");
  FParaStyleNo = v;
}

void TQKRTFReaderProperties::SetHeader(TCustomQKData* data, TQKRTFHeaderFooterType kind) {
  switch (kind) {
    case rtf_hf_HeaderL:
    case rtf_hf_FooterL:
      EvenPagesHeaderQKData = data;
      break;
    case rtf_hf_HeaderF:
    case rtf_hf_FooterF:
      FirstPageHeaderQKData = data;
      break;
    default:
      HeaderQKData = data;
      break;
  }
}

void TQKRTFReaderProperties::SetFooter(TCustomQKData* data, TQKRTFHeaderFooterType kind) {
  switch (kind) {
    case rtf_hf_HeaderL:
    case rtf_hf_FooterL:
      EvenPagesFooterQKData = data;
      break;
    case rtf_hf_HeaderF:
    case rtf_hf_FooterF:
      FirstPageFooterQKData = data;
      break;
    default:
      FooterQKData = data;
      break;
  }
}

bool TQKRTFReaderProperties::HasHeaderOrFooterQKData() const {
  return HeaderQKData || FooterQKData || FirstPageHeaderQKData || FirstPageFooterQKData || EvenPagesHeaderQKData ||
         EvenPagesFooterQKData;
}

TCustomQKData* TQKRTFReaderProperties::GetHFQKData(TQKRTFHeaderFooterType kind) const {
  switch (kind) {
    case rtf_hf_Header:
      return HeaderQKData;
    case rtf_hf_Footer:
      return FooterQKData;
    case rtf_hf_HeaderL:
      return EvenPagesHeaderQKData;
    case rtf_hf_FooterL:
      return EvenPagesFooterQKData;
    case rtf_hf_HeaderF:
      return FirstPageHeaderQKData;
    case rtf_hf_FooterF:
      return FirstPageFooterQKData;
    default:
      return nullptr;
  }
}

namespace {

bool SameTemplates(const TQKStyleTemplateCollection& a, const TQKStyleTemplateCollection& b) {
  if (&a == &b) return true;
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a[i].Name != b[i].Name || a[i].PeekId() != b[i].PeekId() || a[i].Kind != b[i].Kind) return false;
  return true;
}

}  // namespace

void TQKRTFReaderProperties::CheckHeaderFooterTargets(TCustomQKData& data) const {
  TCustomQKData& root = data.GetRootData();
  for (TCustomQKData* hf : {HeaderQKData, FooterQKData, FirstPageHeaderQKData, FirstPageFooterQKData,
                            EvenPagesHeaderQKData, EvenPagesFooterQKData}) {
    if (!hf || hf == &data) continue;
    TCustomQKData& hfRoot = hf->GetRootData();
    if (hfRoot.UseStyleTemplates != root.UseStyleTemplates ||
        (root.UseStyleTemplates && hfRoot.StyleTemplateInsertMode != root.StyleTemplateInsertMode))
      throw EQuilletError(
          "Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
          "StyleTemplateInsertMode");
    if (root.UseStyleTemplates && !SameTemplates(hf->GetQKStyle().StyleTemplates, data.GetQKStyle().StyleTemplates))
      throw EQuilletError("Headers/footers must use StyleTemplates of the main document");
  }
}

void TQKRTFReaderProperties::Assign(const TQKRTFReaderProperties& source) {
  UnicodeMode = source.UnicodeMode;
  TextStyleMode = source.TextStyleMode;
  ParaStyleMode = source.ParaStyleMode;
  IgnorePictures = source.IgnorePictures;
  IgnoreNotes = source.IgnoreNotes;
  IgnoreFields = source.IgnoreFields;
  IgnoreSequences = source.IgnoreSequences;
  IgnoreTables = source.IgnoreTables;
  IgnoreBookmarks = source.IgnoreBookmarks;
  SkipHiddenText = source.SkipHiddenText;
  FParaStyleNo = source.FParaStyleNo;
  FTextStyleNo = source.FTextStyleNo;
  UseHypertextStyles = source.UseHypertextStyles;
  LineBreaksAsParagraphs = source.LineBreaksAsParagraphs;
  ExtractMetafileBitmaps = source.ExtractMetafileBitmaps;
  ConvertHighlight = source.ConvertHighlight;
  UseSingleCellPadding = source.UseSingleCellPadding;
  ExplicitTableWidth = source.ExplicitTableWidth;
  AutoHideTableGridLines = source.AutoHideTableGridLines;
}

template <class Run>
TQKRTFErrorCode TQKRTFReaderProperties::Load(TCustomQKData& data, bool insertMode, Run run) {
  ErrorCode = rtf_ec_Exception;
  ErrorOffset = InputSize = 0;
  OpenErrorNumber = 0;
  EndedInsidePicture = false;
  ExceptionText.clear();
  Warnings.clear();
  FailedBecauseOfProtect = false;
  HeaderYMM = FooterYMM = -1;
  try {
    CheckHeaderFooterTargets(data);
    TLoad load(*this, data, insertMode);
    FReader = &load.Reader;
    load.Reader.Strict = Strict;
    ErrorCode = run(load.Reader);
    Warnings = load.Reader.WarningTexts();
    ErrorOffset = load.Reader.ErrorOffset();
    InputSize = load.Reader.InputSize();
    OpenErrorNumber = load.Reader.OpenErrorNumber();
    EndedInsidePicture = load.Reader.EndedInsidePicture();
    ExceptionText = load.Reader.ExceptionText();
    load.Finish();
  } catch (const std::exception& e) {
    ErrorCode = rtf_ec_Exception;
    ExceptionText = e.what();
  } catch (...) {
    ErrorCode = rtf_ec_Exception;
  }
  FReader = nullptr;
  return ErrorCode;
}

TQKRTFErrorCode TQKRTFReaderProperties::ReadFromFile(const std::filesystem::path& fileName, TCustomQKData& data,
                                                     bool insertMode) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(fileName, ec).parent_path();
  BasePath = plat::Utf8ToUtf16(folder.string());
  if (!BasePath.empty() && BasePath.back() != u'/') BasePath.push_back(u'/');
  return Load(data, insertMode, [&](TQKRTFReader& r) { return r.ReadFromFile(fileName); });
}

TQKRTFErrorCode TQKRTFReaderProperties::ReadFromStream(std::istream& stream, TCustomQKData& data, bool insertMode) {
  return Load(data, insertMode, [&](TQKRTFReader& r) { return r.ReadFromStream(stream); });
}

TQKRTFErrorCode TQKRTFReaderProperties::ReadFromBuffer(std::string_view rtf, TCustomQKData& data, bool insertMode) {
  return Load(data, insertMode, [&](TQKRTFReader& r) { return r.ReadFromBuffer(rtf); });
}

std::string TQKRTFReaderProperties::ErrorText() const {
  if (FailedBecauseOfProtect) return "the document is protected against insertion";
  std::string text = QKRTFErrorText(ErrorCode, ErrorOffset, InputSize, EndedInsidePicture);
  if (ErrorCode == rtf_ec_FileOpenError && OpenErrorNumber != 0)
    text += ": " + std::string(std::strerror(OpenErrorNumber));
  if (ErrorCode == rtf_ec_Exception && !ExceptionText.empty()) text += ": " + ExceptionText;
  return text;
}

namespace {

bool LoadRTFWith(TQKRTFReaderProperties& props, TCustomQKData& data, const std::filesystem::path& fileName,
                 std::string* error) {
  props.TextStyleMode = qkrsAddIfNeeded;
  props.ParaStyleMode = qkrsAddIfNeeded;
  props.ReadDocParameters = true;
  TQKRTFErrorCode ec = props.ReadFromFile(fileName, data, false);
  if (ec == rtf_ec_OK) return true;
  if (error) *error = fileName.string() + ": " + props.ErrorText();
  return false;
}

}  // namespace

bool LoadRTF(TCustomQKData& data, const std::filesystem::path& fileName, std::string* error) {
  TQKRTFReaderProperties props;
  return LoadRTFWith(props, data, fileName, error);
}

TQKRTFDumpResult LoadRTFForDump(const std::filesystem::path& fileName) {
  TQKRTFDumpResult r;
  try {
    TQKStyle style;
    TCustomQKData data(style);
    // Headers and footers follow the body, each as an indented document of its own.
    struct TKind {
      TQKRTFHeaderFooterType Type;
      const char* Label;
    };
    static constexpr TKind kKinds[] = {{rtf_hf_Header, "header"},
                                       {rtf_hf_Footer, "footer"},
                                       {rtf_hf_HeaderF, "first-page header"},
                                       {rtf_hf_FooterF, "first-page footer"},
                                       {rtf_hf_HeaderL, "even-page header"},
                                       {rtf_hf_FooterL, "even-page footer"}};
    std::vector<std::unique_ptr<TCustomQKData>> parts;
    TQKRTFReaderProperties props;
    for (const TKind& kind : kKinds) {
      parts.push_back(std::make_unique<TCustomQKData>(style));
      const bool footer = kind.Type == rtf_hf_Footer || kind.Type == rtf_hf_FooterF || kind.Type == rtf_hf_FooterL;
      if (footer)
        props.SetFooter(parts.back().get(), kind.Type);
      else
        props.SetHeader(parts.back().get(), kind.Type);
    }
    r.Ok = LoadRTFWith(props, data, fileName, &r.Error);
    if (r.Ok) {
      r.Text = DumpQKData(data);
      for (size_t k = 0; k < parts.size(); ++k) {
        if (parts[k]->GetItemCount() == 0) continue;
        r.Text += std::string(kKinds[k].Label) + ":\n";
        DumpQKData(*parts[k], r.Text, 4);
      }
    }
  } catch (const std::exception& e) {
    r.Ok = false;
    r.Error = fileName.string() + ": " + e.what();
  }
  return r;
}
