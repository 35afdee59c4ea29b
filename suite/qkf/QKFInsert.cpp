// Loading a QKF file into a document that keeps its items and styles: the file is
// read into a scratch document over the same style sheet (its styles merged into the
// sheet or mapped onto it as they are read), and only a load that succeeds moves the
// items into place. A failed load drops the styles it appended.
#include <exception>
#include <string>

#include "suite/model/CQKData.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "suite/qkf/QKFReader.h"

namespace {

// The sizes of the sheet's collections before a load: merging only appends, so
// cutting back to them undoes it.
class TSheetMark {
 public:
  explicit TSheetMark(const TQKStyle& s)
      : FText(s.TextStyles.Count()),
        FPara(s.ParaStyles.Count()),
        FList(s.ListStyles.Count()),
        FTemplates(s.StyleTemplates.Count()) {}
  void RollBack(TQKStyle& s) const {
    while (s.TextStyles.Count() > FText) s.TextStyles.Delete(s.TextStyles.Count() - 1);
    while (s.ParaStyles.Count() > FPara) s.ParaStyles.Delete(s.ParaStyles.Count() - 1);
    while (s.ListStyles.Count() > FList) s.ListStyles.Delete(s.ListStyles.Count() - 1);
    while (s.StyleTemplates.Count() > FTemplates) s.StyleTemplates.Delete(s.StyleTemplates.Count() - 1);
  }

 private:
  int FText, FPara, FList, FTemplates;
};

// The items of the paragraph holding item `i` take the paragraph style of its first item.
void EvenParagraph(TCustomQKData& doc, int i) {
  if (i < 0 || i >= doc.GetItemCount()) return;
  const int first = doc.GetFirstParaItem(i);
  const int32_t paraNo = doc.GetItem(first).ParaNo;
  for (int k = first + 1; k < doc.GetItemCount() && !doc.IsParaStart(k); ++k) doc.GetItem(k).ParaNo = paraNo;
}

bool ProtectedBefore(const TCustomQKData& doc, int index) {
  if (index <= 0) return false;
  const TCustomQKItemInfo& prev = doc.GetItem(index - 1);
  return prev.IsText() &&
         doc.GetQKStyle().TextStyles.GetItem(doc.GetActualStyle(prev)).Protection.Has(qkprQKFInsertProtect);
}

struct TPendingCheckpoint {
  bool Present = false;
  std::u16string Name, Tag;
  bool RaiseEvent = false;
};

// Moves the items read into `doc` at `index`. A checkpoint pending in the document
// when inserting at its end goes to the first item (unless that has its own).
void PlaceItems(TCustomQKData& doc, int index, std::vector<std::unique_ptr<TCustomQKItemInfo>> items) {
  if (items.empty()) return;
  if (index == doc.GetItemCount() && doc.NotAddedCP() && !items.front()->GetCheckpoint()) {
    std::unique_ptr<TCustomQKItemInfo> first = std::move(items.front());
    items.erase(items.begin());
    std::string raw = std::move(first->ItemText);
    doc.InsertItemR(index, std::move(raw), std::move(first));
    QKDoOnAddSpecialItem(doc, index);
    ++index;
  }
  doc.InsertExtractedItems(index, std::move(items));
}

// A checkpoint left after the last item read: the document's pending one when the
// items went to its end (and none is pending), else the checkpoint of the item after
// them (when it has none).
void PlacePendingCheckpoint(TCustomQKData& doc, int after, bool atEnd, const TPendingCheckpoint& cp) {
  if (!cp.Present) return;
  if (atEnd) {
    if (!doc.NotAddedCP()) doc.AddNamedCheckpointExTag(cp.Name, cp.RaiseEvent, cp.Tag);
    return;
  }
  if (after < doc.GetItemCount() && !doc.GetItemCheckpoint(after))
    doc.SetCheckpointInfo(after, cp.Name, cp.RaiseEvent, cp.Tag);
}

TQKFLoadResult Insert(TCustomQKData& doc, int index, std::string_view stream, const TQKFLoadSettings& settings,
                      bool append, int32_t appendParaNo) {
  TQKFLoadResult result;
  TQKStyle& sheet = doc.GetQKStyle();
  if (index < 0 || index > doc.GetItemCount()) {
    result.Error = "Error while loading file: the insertion point " + std::to_string(index) +
                   " is outside the document (" + std::to_string(doc.GetItemCount()) + " items)";
    return result;
  }
  if (append && appendParaNo >= sheet.ParaStyles.Count()) {
    result.Error = "Error while loading file: the paragraph style " + std::to_string(appendParaNo) +
                   " does not exist (the style sheet has " + std::to_string(sheet.ParaStyles.Count()) +
                   " paragraph styles)";
    return result;
  }
  const TSheetMark mark(sheet);
  TCustomQKData scratch(sheet);
  scratch.UseStyleTemplates = doc.GetAbsoluteRootData().UseStyleTemplates;
  scratch.StyleTemplateInsertMode = doc.GetAbsoluteRootData().StyleTemplateInsertMode;
  TQKFReaderContext ctx;
  ctx.Settings = settings;
  ctx.Settings.ExtraDocuments.clear();  // headers and footers belong to whole loads
  ctx.Result = &result;
  ctx.Inserting = true;
  std::string error;
  bool ok = QKFReadStream(ctx, scratch, stream, false, error);
  const bool continues = append ? appendParaNo < 0 : ctx.FirstItemContinues;
  if (ok && continues && scratch.GetItemCount() > 0 && ProtectedBefore(doc, index)) {
    ok = false;
    error = "the text before the insertion point is protected against inserted content";
  }
  if (!ok) {
    result.Error = "Error while loading file: " + error;
    scratch.Clear();
    mark.RollBack(sheet);
    return result;
  }
  TPendingCheckpoint cp;
  if (const TQKCPInfo* pending = scratch.NotAddedCP()) cp = {true, pending->Name, pending->Tag, pending->RaiseEvent};
  std::vector<std::unique_ptr<TCustomQKItemInfo>> items = scratch.ExtractAllItems();
  const int count = static_cast<int>(items.size());
  const bool atEnd = index == doc.GetItemCount();
  if (!items.empty()) {
    TCustomQKItemInfo& first = *items.front();
    if (continues && index > 0 && !first.IsFullWidth() && !doc.GetItem(index - 1).IsFullWidth()) {
      first.ItemOptions.Include(qkioSameAsPrev);
      first.ItemOptions.Exclude(qkioBR);
      first.ParaNo = doc.GetItem(index - 1).ParaNo;
    } else if (append) {
      first.ItemOptions.Exclude(qkioSameAsPrev);
      first.ItemOptions.Exclude(qkioBR);
      first.ParaNo = appendParaNo < 0 ? 0 : appendParaNo;
    }
  }
  PlaceItems(doc, index, std::move(items));
  PlacePendingCheckpoint(doc, index + count, atEnd, cp);
  EvenParagraph(doc, index);
  if (!append) EvenParagraph(doc, index + count);
  QKFRenumber(doc, true);
  result.Ok = true;
  return result;
}

// A load reports failure by its result, never by an exception.
template <class Run>
TQKFLoadResult Guarded(Run run) {
  try {
    return run();
  } catch (const std::exception& e) {
    TQKFLoadResult failed;
    failed.Error = std::string("Error while loading file: the document could not be built: ") + e.what();
    return failed;
  }
}

}  // namespace

TQKFLoadResult InsertQKFFromStream(TCustomQKData& doc, int index, std::string_view stream,
                                   const TQKFLoadSettings& settings) {
  return Guarded([&] { return Insert(doc, index, stream, settings, false, 0); });
}

TQKFLoadResult AppendQKFFromStream(TCustomQKData& doc, int32_t paraNo, std::string_view stream,
                                   const TQKFLoadSettings& settings) {
  return Guarded([&] { return Insert(doc, doc.GetItemCount(), stream, settings, true, paraNo); });
}
