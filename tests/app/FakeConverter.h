// Recording fakes of the report helper, its document view, the documents that raise
// drawing events and the PDF document, for driving the converter workflow in tests.
//
// Every fake writes the calls it receives into one shared log, so a test can check
// both what was called and in which order. The PDF fake keeps the page-size rules
// that the engine promises (a standard paper size sets both defaults from its table,
// landscape swaps them) and refuses empty and repeated destination names as the
// engine does.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ConverterInterfaces.h"
#include "app/ConverterServices.h"

namespace qkapp::testing {

// One document with checkpoints and tagged items.
class FakeDocumentData : public IQKDocumentData {
 public:
  // Item ItemNo gets a checkpoint with that name.
  void AddCheckpoint(int32_t itemNo, std::u16string name);
  void SetItemTag(int32_t itemNo, std::u16string tag) { FTags[itemNo] = std::move(tag); }
  // GetItemTag throws for this item.
  void SetTagThrows(int32_t itemNo) { FThrowingTags.push_back(itemNo); }

  const TQKCPInfo* GetItemCheckpoint(int32_t ItemNo) override;
  void GetCheckpointInfo(const TQKCPInfo* CheckpointData, std::u16string& Tag, std::u16string& Name,
                         bool& RaiseEvent) override;
  std::u16string GetItemTag(int32_t ItemNo) override;

 private:
  // Stable storage whose addresses serve as checkpoint handles.
  std::vector<std::unique_ptr<std::u16string>> FCheckpointNames;
  std::map<int32_t, size_t> FItemCheckpoints;
  std::map<int32_t, std::u16string> FTags;
  std::vector<int32_t> FThrowingTags;
};

// Something a page raises while it is drawn.
struct FakeDrawEvent {
  enum class Kind { Checkpoint, Hyperlink } What;
  FakeDocumentData* Data;
  int32_t ItemNo;
  int32_t X = 0, Y = 0;  // checkpoint
  TRect R;               // hyperlink
};

struct FakeCanvas : ICanvas {
  explicit FakeCanvas(std::string name) : Name(std::move(name)) {}
  std::string Name;
};

// What the PDF fake saw during one save.
struct FakePdfRecord {
  struct Page {
    uint32_t Width, Height;
  };
  struct Bookmark {
    int32_t PageNo;
    float Top;
    std::string Name;
  };
  struct Link {
    int32_t PageNo;
    TPdfRect Rect;
    std::string Name;
    TPdfAnnotationBorder Border;
    int32_t BorderWidth;
  };
  struct UriLink {
    int32_t PageNo;
    TPdfRect Rect;
    std::string Uri;
  };
  std::optional<TPdfDocumentOptions> Options;
  std::optional<TPdfDocumentInfo> Info;
  std::vector<UriLink> UriLinks;
  int32_t ScreenLogPixels = 0;
  TPDFPaperSize PaperSize = psA4;
  std::vector<Page> Pages;
  std::vector<Bookmark> Bookmarks;
  std::vector<Link> Links;
  std::vector<std::string> SavedFiles;
  bool Destroyed = false;
};

// The world the fakes share: the document a load produces, how pages draw, the log.
struct FakeWorld {
  std::vector<std::string> Log;

  // The document a load leaves in the view (also after a failed load).
  TQKDocParameters LoadedParams;
  int32_t LoadedLineCount = 3;
  bool LoadSucceeds = true;
  std::string LoadError;  // the reason a failed load gives (none by default)

  // How many pages FormatNextPage cuts, and what each page raises when drawn.
  int32_t PagesToCut = 1;
  std::map<int32_t, std::vector<FakeDrawEvent>> PageEvents;
  // DrawPageAt of this page throws (0: none).
  int32_t ThrowOnPage = 0;
  // What the PDF document reports after saving.
  std::vector<std::string> PdfWarnings;

  bool SaveSucceeds = true;
  std::string SaveError;  // the reason a failed save gives (none by default)
  FakePdfRecord Pdf;
  // The header and footer layout given before the last Init (none: never given).
  std::optional<TQKHeaderFooterLayout> HeaderFooterLayout;

  // Services whose factories make fakes living in this world.
  TConverterServices Services();
  std::string LogText() const;  // the log, one call a line
  bool Logged(const std::string& call) const;
};

}  // namespace qkapp::testing
