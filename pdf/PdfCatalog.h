// Wrappers around single dictionaries: the base wrapper and the document catalog.
#pragma once

#include <cstdint>

#include "pdf/PdfObjects.h"

class TPdfDestination;

// Holds one dictionary owned elsewhere (usually by the cross-reference table).
// Attaching a dictionary marks it to be written at the end of the file.
class TPdfDictionaryWrapper {
 public:
  virtual ~TPdfDictionaryWrapper() = default;
  TPdfDictionary& Data() const { return *FData; }
  bool HasData() const { return FData != nullptr; }
  void SetData(TPdfDictionary& data) {
    FData = &data;
    data.SaveAtTheEnd = true;
  }

 private:
  TPdfDictionary* FData = nullptr;
};

enum TPdfPageLayout { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPdfPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TPdfViewerPreference {
  vpHideToolbar,
  vpHideMenubar,
  vpHideWindowUI,
  vpFitWindow,
  vpCenterWindow,
  vpEnforcePrintScaling
};
// A set of viewer preferences, one bit per enumerator.
using TPdfViewerPreferences = uint32_t;
constexpr TPdfViewerPreferences PdfViewerPref(TPdfViewerPreference p) { return 1u << p; }

class TPdfCatalog : public TPdfDictionaryWrapper {
 public:
  TPdfPageLayout PageLayout() const;
  void SetPageLayout(TPdfPageLayout v);
  TPdfPageMode PageMode() const;
  void SetPageMode(TPdfPageMode v);
  TPdfPageMode NonFullScreenPageMode() const;
  void SetNonFullScreenPageMode(TPdfPageMode v);
  TPdfViewerPreferences ViewerPreference() const;
  // Adding vpEnforcePrintScaling needs PDF 1.6: the caller raises the file format.
  void SetViewerPreference(TPdfViewerPreferences v);
  // The /Pages node; EPdfInvalidOperation "GetPages" when absent.
  TPdfDictionary& Pages() const;
  // Only a /Pages node is accepted.
  void SetPages(TPdfDictionary& pages);
  TPdfDestination* OpenAction = nullptr;

 private:
  TPdfDictionary& ViewerPreferences();
};
