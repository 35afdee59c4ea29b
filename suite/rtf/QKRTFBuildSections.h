// Page breaks at section and paragraph starts during an RTF load, and the pages of the
// sections: where a section's page (size, orientation, margins) differs from the one
// before, the document's parameters get a section of their own.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "suite/rtf/QKRTF.h"

class TCustomQKData;
class TCustomQKItemInfo;
class TQKDocParameters;

// A section's page in twips: size as shown (width across) and margins.
struct TQKRTFSectionPage {
  int32_t Width = 0, Height = 0, Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool operator==(const TQKRTFSectionPage&) const = default;
};

class TQKRTFSectionPages {
 public:
  explicit TQKRTFSectionPages(const TQKRTFReader& reader) : FReader(reader) {}

  // \sect in the main text: its next paragraph starts a section.
  void SectionEnded() { FSectionEnded = true; }

  // `item` goes to index `at` of the main text `doc`. The first item of a section starts
  // a page unless the section asks for no break (\sbknone); column and even/odd-page
  // breaks start a page too. A paragraph with \pagebb starts a page wherever in the
  // paragraph the word appears: the paragraph's first item takes the break.
  //
  // A section whose page differs from the one before starts a page even when it asks
  // for no break: a page has one size and one text area, so the change takes effect on
  // the first page the section starts.
  void BreaksBefore(TCustomQKItemInfo& item, int at, TCustomQKData& doc);

  // The sections recorded so far, into `p`'s units.
  void Store(TQKDocParameters& p) const;

 private:
  TQKRTFSectionPage DocumentPage() const;
  TQKRTFSectionPage SectionPage() const;

  const TQKRTFReader& FReader;
  bool FSectionEnded = false;     // the next paragraph of the main text starts a section
  bool FSectionPageRead = false;  // the first section's page was compared
  int FParaStartItem = -1;        // index of the main text's latest paragraph start
  // Where the page changes: the first item of the section and its page.
  std::vector<std::pair<int, TQKRTFSectionPage>> FPages;
};
