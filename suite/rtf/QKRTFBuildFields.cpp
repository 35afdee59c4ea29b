/*
 * Turns SEQ, PAGE and NUMPAGES fields into items. Each item is placed through the item placer, at
 * the paragraph it falls in, in the text style the reader's current character properties give.
 * When a HYPERLINK field encloses the position, the item takes that link's tag and hint before it
 * is inserted. Fields in hidden text that is being skipped are dropped.
 */
#include "suite/rtf/QKRTFBuildFields.h"

#include <memory>

#include "platform/TextCase.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKSeqItem.h"
#include "suite/rtf/QKRTFBuildLinks.h"
#include "suite/rtf/QKRTFBuildPlacer.h"
#include "suite/rtf/QKRTFBuildState.h"

// The link is applied while the item is still owned here, so the placer receives it already
// tagged.
template <class Item>
void TQKRTFFieldBuilder::InsertField(std::unique_ptr<Item> item, TQKRTFPosition pos) {
  if (const TQKRTFHyperlink* link = FLinks.Current()) FLinks.ApplyLink(*item, *link, item->StyleNo);
  FPlacer.Insert(std::move(item), {}, pos);
}

// Jump marks the style as a link style when a hyperlink encloses the field. Unicode is set only in
// only-Unicode mode.
int32_t TQKRTFFieldBuilder::FieldTextStyle() {
  TQKRTFRunKind kind;
  kind.Unicode = FState.Options.UnicodeMode == qkruOnlyUnicode;
  kind.Jump = FLinks.Current() != nullptr;
  return FState.Styles.TextStyle(FState.Reader, FState.Reader.RTFState().FCharProps, kind);
}

void TQKRTFFieldBuilder::NewSeq(TQKRTFPosition pos, const std::u16string& name, TQKRTFSeqType type, bool reset,
                                int32_t startFrom) {
  if (FState.HiddenSkipped()) return;
  pos = FState.AdjustPosition(pos);
  std::u16string seqName = name;
  // Names the notes number with are reserved for them.
  if (plat::EqualsNoCase(seqName, TQKFootnoteItemInfo::kSeqName) ||
      plat::EqualsNoCase(seqName, TQKEndnoteItemInfo::kSeqName))
    seqName.insert(seqName.begin(), u'_');
  // The paragraph is taken for the adjusted position before anything is inserted there.
  int32_t paraNo = FPlacer.ParaFor(pos);
  auto item = std::make_unique<TQKSeqItemInfo>(FState.Current, reset, startFrom, FieldTextStyle(),
                                               static_cast<TQKSeqType>(type), seqName);
  item->ParaNo = paraNo;
  InsertField(std::move(item), pos);
}

void TQKRTFFieldBuilder::NewPageField(TQKRTFPosition pos, TQKRTFPageNumberType type, bool count) {
  if (FState.HiddenSkipped()) return;
  pos = FState.AdjustPosition(pos);
  int32_t paraNo = FPlacer.ParaFor(pos);
  int32_t style = FieldTextStyle();
  // Both branches build the same way and differ only in the item class; `type` is cast as is into
  // the model's page-number type.
  if (count) {
    auto item = std::make_unique<TQKPageCountItemInfo>(FState.Current, style, static_cast<TQKPageNumberType>(type));
    item->ParaNo = paraNo;
    InsertField(std::move(item), pos);
  } else {
    auto item = std::make_unique<TQKPageNumberItemInfo>(FState.Current, style, static_cast<TQKPageNumberType>(type));
    item->ParaNo = paraNo;
    InsertField(std::move(item), pos);
  }
}
