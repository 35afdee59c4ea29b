/*
 * Finds the HYPERLINK field code around what is delivered now. The reader's current state is
 * searched first, then its saved group states outward. One parse is kept per distinct code, with
 * the target percent-decoded and, when the options ask, resolved against the base path. Applying a
 * link gives an item the tag the current document's ReadHyperlink produces and the link's tooltip
 * as its hint.
 */
#include "suite/rtf/QKRTFBuildLinks.h"

#include <string_view>

#include "platform/TextCase.h"
#include "suite/model/CQKData.h"
#include "suite/rtf/QKRTFBuildState.h"

namespace {

// Saved groups searched outward for an enclosing HYPERLINK field; fields are never
// nested deeper than this in real documents, and the bound keeps a run's cost constant.
constexpr int kMaxFieldSearchDepth = 64;

// Skips leading characters up to space and one backslash, then compares the prefix ignoring case.
// For example, "  \hyperlink x" matches.
bool IsHyperlinkCode(const std::u16string& code) {
  if (code.empty()) return false;
  size_t i = 0;
  while (i < code.size() && code[i] <= u' ') ++i;
  if (i < code.size() && code[i] == u'\\') ++i;
  return plat::StartsWithNoCase(std::u16string_view(code).substr(i), u"HYPERLINK");
}

}  // namespace

const TQKRTFHyperlink* TQKRTFLinkTracker::Current() {
  const TQKRTFReader& reader = FState.Reader;
  const std::u16string* code = nullptr;
  if (IsHyperlinkCode(reader.RTFState().FFieldCode)) {
    code = &reader.RTFState().FFieldCode;
  } else {
    int depth = reader.GroupDepth();
    // The search runs innermost first and looks at no more than kMaxFieldSearchDepth saved states.
    for (int i = depth - 1; i >= 0 && i >= depth - kMaxFieldSearchDepth; --i) {
      const std::u16string& c = reader.SavedState(i).FFieldCode;
      if (IsHyperlinkCode(c)) {
        code = &c;
        break;
      }
    }
  }
  if (!code) return nullptr;
  // An unchanged code returns the cached link without parsing it again.
  if (*code != FCode) {
    FCode = *code;
    QKRTFParseHyperlink(FCode, FLink);
    FLink.Target = QKRTFPercentDecode(FLink.Target);
    if (FState.Options.BasePathLinks) FLink.Target = QKRTFResolveLinkTarget(FLink.Target, FState.Options.BasePath);
  }
  return &FLink;
}

int32_t TQKRTFLinkTracker::ReadLink(const TQKRTFHyperlink& link, int32_t styleNo, std::u16string& tag) {
  FState.Current->ReadHyperlink(link.Target, link.Switches, qkrfRTF, styleNo, tag);
  return styleNo;
}

int32_t TQKRTFLinkTracker::ApplyLink(TCustomQKItemInfo& item, const TQKRTFHyperlink& link, int32_t styleNo) {
  std::u16string tag = item.GetTag();
  styleNo = ReadLink(link, styleNo, tag);
  item.SetTag(std::move(tag));
  item.SetHint(link.Tooltip);
  return styleNo;
}
