/*
 * Runs one RTF load. TLoad owns the reader, the build state the builders share and the builders,
 * and wires each reader event to the builder that serves it. Load resets the results, checks the
 * header and footer targets, runs the read through the given callable, copies the reader's results
 * and lets TLoad end open tables and markers; any exception becomes rtf_ec_Exception and is never
 * rethrown. The three Read functions differ only in how the reader is fed, and LoadRTF and
 * LoadRTFForDump fix the converter's options and turn errors into text.
 */
#include "suite/rtf/QKRTFBuilder.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/CodePages.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKUnits.h"
#include "suite/rtf/QKRTFBuildDocument.h"
#include "suite/rtf/QKRTFBuildFields.h"
#include "suite/rtf/QKRTFBuildHeaders.h"
#include "suite/rtf/QKRTFBuildLinks.h"
#include "suite/rtf/QKRTFBuildNotes.h"
#include "suite/rtf/QKRTFBuildPictures.h"
#include "suite/rtf/QKRTFBuildPlacer.h"
#include "suite/rtf/QKRTFBuildState.h"
#include "suite/rtf/QKRTFBuildTables.h"
#include "suite/rtf/QKRTFBuildText.h"
#include "suite/rtf/QKRTFStyleTemplates.h"

// ---------------------------------------------------------------------------------------
// One load: the reader, the state its parts share, and the parts, each wired to the
// reader's events it serves.

class TQKRTFReaderProperties::TLoad {
 public:
  // Members are built in declaration order: Reader comes first, so State receives a reader that
  // already exists, and each builder comes after the parts it is given. WholeDocument holds only
  // without insert mode for an empty document that has no parent.
  TLoad(TQKRTFReaderProperties& options, TCustomQKData& data, bool insertMode)
      : State(options, Reader, data),
        Placer(State),
        Links(State),
        Text(State, Placer, Links),
        Pictures(State, Placer, Links),
        Fields(State, Placer, Links),
        Tables(State, Placer, Text),
        Notes(State, Placer, Tables),
        HeadersFooters(State, Tables),
        WholeDocument(!insertMode && data.GetItemCount() == 0 && data.GetParentData() == nullptr) {
    // Styles and lists are reset to this document's sheet before the events are connected, so the
    // first text run already finds them set up.
    SetUpStyles();
    SetUpReader();
    ConnectContent();
    ConnectPlaces();
  }

  // After the run: the pending marker is completed and tables still open are ended
  // (their unfinished rows' content follows them), whatever happened.
  void Finish() {
    // The marker is completed around the table closing because closing moves the content of
    // unfinished rows into the document. Errors here are swallowed so that the run's own error
    // code stands.
    try {
      State.Lists.CompleteMarker(Reader, *State.Current);
      Tables.CloseTablesAbove(0);
      State.Lists.CompleteMarker(Reader, *State.Current);
    } catch (...) {
    }
  }

  TQKRTFReader Reader;

 private:
  void SetUpStyles() {
    const TQKRTFReaderProperties& o = State.Options;
    TQKRTFStyleMaker& styles = State.Styles;
    styles.TextStyleMode = o.TextStyleMode;
    styles.ParaStyleMode = o.ParaStyleMode;
    styles.TextStyleNo = o.TextStyleNo();
    styles.ParaStyleNo = o.ParaStyleNo();
    styles.UseHypertextStyles = o.UseHypertextStyles;
    styles.UseCharsetForUnicode = o.UseCharsetForUnicode;
    styles.CharsetForUnicode = o.CharsetForUnicode;
    styles.Comparer = o.StyleComparer;
    styles.AllowUseStyle = o.OnAllowUseStyle;
    TCustomQKData& data = State.Data;
    TCustomQKData& root = data.GetRootData();
    // Templates are used only when the root document uses style templates.
    if (root.UseStyleTemplates) styles.Templates = &Templates;
    styles.Reset(&data.GetQKStyle(), &root);
    // The last argument is true only when paragraph styles may be added to the sheet.
    State.Lists.Reset(&data.GetQKStyle(), &root, o.ParaStyleMode == qkrsAddIfNeeded);
  }

  void SetUpReader() {
    const TQKRTFReaderProperties& o = State.Options;
    const TQKStyle& sheet = State.Data.GetQKStyle();
    Reader.ProcessFinalPar = false;
    Reader.SkipHiddenText = o.SkipHiddenText;
    Reader.PixelsPerInch = GetScreenPixelsPerInch();
    Reader.ConvertHighlight = o.ConvertHighlight;
    Reader.BasePath = o.BasePath;
    Reader.ExtractMetafileBitmaps = o.ExtractMetafileBitmaps;
    Reader.DefCodePage = static_cast<uint32_t>(sheet.DefCodePage);
    // Tabs reach the text builder as runs of their own exactly when it turns them into tab items.
    Reader.TabAsSeparateChar = sheet.SpacesInTab == 0;
  }

  // Text, pictures, fields and notes; each kind the options ignore is left unconnected.
  void ConnectContent() {
    const TQKRTFReaderProperties& o = State.Options;
    // Byte runs are always connected; UTF-16 runs only when the options allow Unicode, otherwise
    // the reader sends no Unicode runs to the builder.
    Reader.OnNewText = [this](TQKRTFReader&, std::string_view text, TQKRTFPosition pos) {
      Text.NewText(text, {}, false, pos);
    };
    if (o.UnicodeMode != qkruNoUnicode)
      Reader.OnNewUnicodeText = [this](TQKRTFReader&, std::u16string_view text, TQKRTFPosition pos) {
        Text.NewText({}, text, true, pos);
      };
    // Marker updates are connected even when notes, fields or pictures are ignored.
    Reader.OnUpdateMarker = [this](TQKRTFReader&) { State.Lists.CompleteMarker(Reader, *State.Current); };
    if (!o.IgnorePictures) {
      Reader.OnNewPicture = [this](TQKRTFReader&, TQKRTFPicture* pic, TQKRTFPosition pos, const std::u16string& name,
                                   bool& inserted) { Pictures.NewPicture(pic, pos, name, inserted); };
      Reader.OnIncludePicture = [this](TQKRTFReader&, const std::u16string& name, TQKRTFPosition pos,
                                       std::unique_ptr<TQKAbstractGraphic>& placeholder) {
        return Pictures.IncludePicture(name, pos, placeholder);
      };
      Reader.OnFieldPlaceholder = [this](TQKRTFReader&, std::unique_ptr<TQKAbstractGraphic>& g, TQKRTFPosition pos,
                                         bool& inserted) { Pictures.FieldPlaceholder(g, pos, inserted); };
    }
    if (!o.IgnoreSequences)
      Reader.OnNewSeq = [this](TQKRTFReader&, TQKRTFPosition pos, const std::u16string& name, TQKRTFSeqType type,
                               bool reset, int32_t startFrom) { Fields.NewSeq(pos, name, type, reset, startFrom); };
    if (!o.IgnoreFields) {
      Reader.OnNewPageNumber = [this](TQKRTFReader&, TQKRTFPosition pos, TQKRTFPageNumberType type) {
        Fields.NewPageField(pos, type, false);
      };
      Reader.OnNewPageCount = [this](TQKRTFReader&, TQKRTFPosition pos, TQKRTFPageNumberType type) {
        Fields.NewPageField(pos, type, true);
      };
    }
    if (!o.IgnoreNotes)
      Reader.OnNote = [this](TQKRTFReader&, TQKRTFNoteEventType what, TQKRTFPosition pos) { Notes.Note(what, pos); };
    if (!o.IgnoreBookmarks)
      Reader.OnBookmarkStart = [this](TQKRTFReader&, const std::u16string& name) { State.BookmarkName = name; };
  }

  // Breaks, sections, tables, headers and footers, the style sheet and the end.
  void ConnectPlaces() {
    const TQKRTFReaderProperties& o = State.Options;
    Reader.OnRequiredPageBreak = [this](TQKRTFReader&) { State.RequirePageBreak(); };
    Reader.OnSectionEnd = [this](TQKRTFReader&) {
      // Only section ends in the main text count; those inside notes or headers are dropped.
      if (State.InMain()) Placer.Sections().SectionEnded();
    };
    Reader.OnEndParsing = [this](TQKRTFReader&) {
      // The document's end parameters are stored only when the whole document is loaded, never on
      // insertion.
      if (WholeDocument) QKRTFStoreDocumentEnd(State, Placer.Sections());
    };
    // Without this handler the reader's table events are not answered, and table text arrives as
    // paragraphs.
    if (!o.IgnoreTables)
      Reader.OnTable = [this](TQKRTFReader&, TQKRTFTableEventKind kind, bool& processed) {
        Tables.Table(kind, processed);
      };
    if (o.HasHeaderOrFooterQKData()) {
      // The targets are cleared before any header or footer content is read.
      HeadersFooters.ClearTargets();
      Reader.OnHeaderFooter = [this](TQKRTFReader&, TQKRTFHeaderFooterType kind, bool starting, bool& supported) {
        HeadersFooters.HeaderFooter(kind, starting, supported);
      };
    }
    const TCustomQKData& root = State.Data.GetRootData();
    // Templates are built from the style sheet only when the root uses them, both style modes add
    // styles as needed, and the insert mode does not ignore the source's templates.
    if (root.UseStyleTemplates && o.TextStyleMode == qkrsAddIfNeeded && o.ParaStyleMode == qkrsAddIfNeeded &&
        root.StyleTemplateInsertMode != qkstimIgnoreSourceStyleTemplates)
      Reader.OnStyleSheet = [this](TQKRTFReader&) { Templates.Build(Reader, State.Data.GetQKStyle(), State.Styles); };
  }

  // Declared in the order they are made; they go in reverse (the tables held by the
  // table events before those of the state, the state before the templates it uses).
  TQKRTFStyleTemplateMap Templates;
  TQKRTFBuildState State;
  TQKRTFItemPlacer Placer;
  TQKRTFLinkTracker Links;
  TQKRTFTextBuilder Text;
  TQKRTFPictureBuilder Pictures;
  TQKRTFFieldBuilder Fields;
  TQKRTFTableEvents Tables;
  TQKRTFNoteBuilder Notes;
  TQKRTFHeaderFooterBuilder HeadersFooters;
  const bool WholeDocument;  // not an insertion: the document's parameters may be read
};

// ---------------------------------------------------------------------------------------

TQKRTFReaderProperties::TQKRTFReaderProperties() = default;
TQKRTFReaderProperties::~TQKRTFReaderProperties() = default;

void TQKRTFReaderProperties::SetTextStyleNo(int32_t v) {
  // A negative number is rejected before anything is stored, so the old value stays.
  if (v < 0) throw std::invalid_argument("Value must not be negative");
  FTextStyleNo = v;
}

void TQKRTFReaderProperties::SetParaStyleNo(int32_t v) {
  if (v < 0) throw std::invalid_argument("Value must not be negative");
  FParaStyleNo = v;
}

void TQKRTFReaderProperties::SetHeader(TCustomQKData* data, TQKRTFHeaderFooterType kind) {
  // Even-page kinds (L) and first-page kinds (F) pick those targets whether a header or footer
  // kind is passed; any other kind, main text included, sets the all-pages header.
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
  // Same mapping as SetHeader, to the footer targets: SetFooter(d, rtf_hf_HeaderF) sets
  // FirstPageFooterQKData.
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
  // Unlike SetHeader, the main-text kind and any other kind give nullptr here.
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
  // Templates are compared pairwise in order by name, id and kind, so the same templates in
  // another order do not match.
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
    // Unset targets and the loaded document itself are skipped.
    if (!hf || hf == &data) continue;
    TCustomQKData& hfRoot = hf->GetRootData();
    // Template use must agree; when templates are used, the insert mode must agree too.
    if (hfRoot.UseStyleTemplates != root.UseStyleTemplates ||
        (root.UseStyleTemplates && hfRoot.StyleTemplateInsertMode != root.StyleTemplateInsertMode))
      throw EQuilletError(
          "Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
          "StyleTemplateInsertMode");
    if (root.UseStyleTemplates && !SameTemplates(hf->GetQKStyle().StyleTemplates, data.GetQKStyle().StyleTemplates))
      throw EQuilletError("Headers/footers must use StyleTemplates of the main document");
  }
}

// Only these options are copied; Strict, ReadDocParameters, BasePath, the code-page settings,
// AllowNewPara and the image-name and link options keep this object's values.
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
  // The code starts as rtf_ec_Exception so that a throw before run returns leaves it set; the
  // other results are cleared so that none remain from the previous load.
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
    // FReader points into the local load only while it exists and is reset on every exit path
    // below.
    FReader = &load.Reader;
    // Strict is copied here because TLoad's reader setup does not take it.
    load.Reader.Strict = Strict;
    ErrorCode = run(load.Reader);
    Warnings = load.Reader.WarningTexts();
    ErrorOffset = load.Reader.ErrorOffset();
    InputSize = load.Reader.InputSize();
    OpenErrorNumber = load.Reader.OpenErrorNumber();
    EndedInsidePicture = load.Reader.EndedInsidePicture();
    ExceptionText = load.Reader.ExceptionText();
    // Finish comes after the results are copied and swallows its own errors, so it cannot change
    // them.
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
  // The error_code overload does not throw; on failure the path is empty and so is BasePath, which
  // then gets no slash. For /docs/a.rtf BasePath becomes u"/docs/".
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
  // A protected document is reported before the reader's error code is looked at.
  if (FailedBecauseOfProtect) return "the document is protected against insertion";
  std::string text = QKRTFErrorText(ErrorCode, ErrorOffset, InputSize, EndedInsidePicture);
  // The system's reason is added only for an open failure that set an error number.
  if (ErrorCode == rtf_ec_FileOpenError && OpenErrorNumber != 0)
    text += ": " + std::string(std::strerror(OpenErrorNumber));
  if (ErrorCode == rtf_ec_Exception && !ExceptionText.empty()) text += ": " + ExceptionText;
  return text;
}

namespace {

bool LoadRTFWith(TQKRTFReaderProperties& props, TCustomQKData& data, const std::filesystem::path& fileName,
                 std::string* error) {
  // These settings override any already set on props; the load is never an insertion, so an empty
  // root document is read whole.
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
  // The body and all six header and footer documents share one style sheet, so their style numbers
  // agree.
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
      // Each kind goes to a target of its own, so all six targets are set, one part each.
      const bool footer = kind.Type == rtf_hf_Footer || kind.Type == rtf_hf_FooterF || kind.Type == rtf_hf_FooterL;
      if (footer)
        props.SetFooter(parts.back().get(), kind.Type);
      else
        props.SetHeader(parts.back().get(), kind.Type);
    }
    // LoadRTFWith cannot throw, because Load catches everything; the catch below serves the
    // document construction.
    r.Ok = LoadRTFWith(props, data, fileName, &r.Error);
    if (r.Ok) {
      r.Text = DumpQKData(data);
      for (size_t k = 0; k < parts.size(); ++k) {
        // parts were pushed in the order of kKinds, so the index k gives the label; empty parts
        // are left out of the dump.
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
