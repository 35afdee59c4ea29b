/*
 * Reads and writes the document catalog's viewer settings as PDF names and booleans in the wrapped
 * dictionary. Enum values map to names by their position in fixed name tables, so each table must
 * list its names in its enum's order. An absent or unknown name reads as index 0. Viewer
 * preferences live in a sub-dictionary that the setters create on first use, while the getters
 * only look it up, so reading never adds entries. Pages() and SetPages() give access to the page
 * tree root.
 */
#include "pdf/PdfCatalog.h"

#include "pdf/PdfErrors.h"

namespace {

// Indexed by TPdfPageLayout, so the order must match the enum.
constexpr const char* kLayoutNames[] = {"SinglePage", "OneColumn", "TwoColumnLeft", "TwoColumnRight"};
// Indexed by TPdfPageMode, so the order must match the enum.
constexpr const char* kModeNames[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen"};
// The first five are written as booleans, and bit i of TPdfViewerPreferences stands for entry i.
// PrintScaling is handled apart, as a name.
constexpr const char* kPrefNames[] = {"HideToolbar", "HideMenubar",  "HideWindowUI",
                                      "FitWindow",   "CenterWindow", "PrintScaling"};

// Linear search for `n`'s value in `names`. A missing name, or one not in the table, gives 0, the
// enum's first value; for example, /PageMode /Foo reads as pmUseNone.
template <size_t N>
int IndexOf(const char* const (&names)[N], const TPdfName* n) {
  if (!n) return 0;
  for (size_t i = 0; i < N; ++i)
    if (n->Value == names[i]) return static_cast<int>(i);
  return 0;
}

// Reuses a name object already stored under `key` and changes its value. A new entry is added only
// when none is found.
void SetNameInPlace(TPdfDictionary& d, std::string_view key, const char* value) {
  if (auto* n = d.PdfNameByName(key)) {
    n->Value = value;
  } else {
    d.AddName(key, value);
  }
}

}  // namespace

TPdfPageLayout TPdfCatalog::PageLayout() const {
  return static_cast<TPdfPageLayout>(IndexOf(kLayoutNames, Data().PdfNameByName("PageLayout")));
}

void TPdfCatalog::SetPageLayout(TPdfPageLayout v) { SetNameInPlace(Data(), "PageLayout", kLayoutNames[v]); }

TPdfPageMode TPdfCatalog::PageMode() const {
  return static_cast<TPdfPageMode>(IndexOf(kModeNames, Data().PdfNameByName("PageMode")));
}

void TPdfCatalog::SetPageMode(TPdfPageMode v) { SetNameInPlace(Data(), "PageMode", kModeNames[v]); }

// Creates the sub-dictionary on first use and returns the one found after that. The const getters
// look it up directly instead, so reading adds nothing.
TPdfDictionary& TPdfCatalog::ViewerPreferences() {
  if (auto* d = Data().PdfDictionaryByName("ViewerPreferences")) return *d;
  return static_cast<TPdfDictionary&>(Data().AddItem("ViewerPreferences", std::make_unique<TPdfDictionary>()));
}

// A missing sub-dictionary is treated like a missing name, so the result is pmUseNone.
TPdfPageMode TPdfCatalog::NonFullScreenPageMode() const {
  auto* vp = Data().PdfDictionaryByName("ViewerPreferences");
  return static_cast<TPdfPageMode>(IndexOf(kModeNames, vp ? vp->PdfNameByName("NonFullScreenPageMode") : nullptr));
}

void TPdfCatalog::SetNonFullScreenPageMode(TPdfPageMode v) {
  TPdfDictionary& vp = ViewerPreferences();
  // pmUseNone is what an absent entry reads as, and pmFullScreen is not stored here, so both
  // remove the key instead of writing it.
  if (v == pmUseNone || v == pmFullScreen) {
    vp.RemoveItem("NonFullScreenPageMode");
  } else {
    SetNameInPlace(vp, "NonFullScreenPageMode", kModeNames[v]);
  }
}

TPdfViewerPreferences TPdfCatalog::ViewerPreference() const {
  TPdfViewerPreferences r = 0;
  auto* vp = Data().PdfDictionaryByName("ViewerPreferences");
  if (!vp) return r;
  // Bits 0 to 4 follow kPrefNames, and only a boolean that is present and true sets its bit.
  for (int i = 0; i < 5; ++i)
    if (auto* b = vp->PdfBooleanByName(kPrefNames[i]); b && b->Value) r |= 1u << i;
  // Print scaling counts as set only when /PrintScaling is the name None.
  if (auto* n = vp->PdfNameByName("PrintScaling"); n && n->Value == "None") r |= PdfViewerPref(vpEnforcePrintScaling);
  return r;
}

void TPdfCatalog::SetViewerPreference(TPdfViewerPreferences v) {
  TPdfDictionary& vp = ViewerPreferences();
  // Each of the five flags is either written as true or removed; it is never written as false.
  for (int i = 0; i < 5; ++i) {
    if (v & (1u << i)) {
      vp.AddBoolean(kPrefNames[i], true);
    } else {
      vp.RemoveItem(kPrefNames[i]);
    }
  }
  // Enforcing print scaling writes both /PrintScaling /None and an /Enforce array naming it, and
  // clearing removes both.
  if (v & PdfViewerPref(vpEnforcePrintScaling)) {
    vp.AddName("PrintScaling", "None");
    vp.AddItem("Enforce", TPdfArray::CreateNames({"PrintScaling"}));
  } else {
    vp.RemoveItem("PrintScaling");
    vp.RemoveItem("Enforce");
  }
}

TPdfDictionary& TPdfCatalog::Pages() const {
  auto* p = Data().PdfDictionaryByName("Pages");
  if (!p) throw EPdfInvalidOperation("GetPages");
  return *p;
}

void TPdfCatalog::SetPages(TPdfDictionary& pages) {
  // Silently ignores anything but an indirect /Pages dictionary, leaving the current /Pages entry
  // as it was.
  if (pages.TypeOf() != "Pages" || pages.ObjectType() != otIndirectObject) return;
  Data().AddRef("Pages", pages);
}
