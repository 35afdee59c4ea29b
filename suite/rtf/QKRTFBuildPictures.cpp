/*
 * Turns the reader's picture events into items of the current document. NewPicture decodes a \pict
 * group, IncludePicture loads a named file through LoadIncluded (the host's OnImportPicture hook
 * first, then a path resolved against BasePath), and FieldPlaceholder takes over a graphic already
 * made; all three do nothing inside hidden text when SkipHiddenText is set, and all end in
 * InsertPicture. InsertPicture gives the graphic to OnCustomImageItem when the host sets that
 * hook, otherwise builds a picture or hot-picture item sized from the file's suggestion and places
 * it through the item placer.
 */
#include "suite/rtf/QKRTFBuildPictures.h"

#include <filesystem>

#include "platform/CodePages.h"
#include "platform/Numbers.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKStyle.h"
#include "suite/rtf/QKRTFBuildLinks.h"
#include "suite/rtf/QKRTFBuildPlacer.h"
#include "suite/rtf/QKRTFBuildState.h"
#include "suite/rtf/QKRTFHyperlink.h"
#include "suite/rtf/QKRTFPictures.h"

void TQKRTFPictureBuilder::NewPicture(TQKRTFPicture* pic, TQKRTFPosition pos, const std::u16string& fileName,
                                      bool& inserted) {
  if (FState.HiddenSkipped()) return;
  std::unique_ptr<TQKGraphic> graphic;
  // Without a picture group the graphic stays empty, and InsertPicture then uses a placeholder
  // picture unless the host hook decides.
  if (pic) graphic = QKRTFDecodePicture(*pic, GetScreenPixelsPerInch(), FState.Options.ExtractMetafileBitmaps);
  InsertPicture(pic, std::move(graphic), pos, fileName, inserted);
}

std::unique_ptr<TQKGraphic> TQKRTFPictureBuilder::LoadIncluded(const std::u16string& name, bool& invalid,
                                                               std::u16string& path) {
  const TQKRTFReaderProperties& options = FState.Options;
  std::unique_ptr<TQKGraphic> graphic;
  invalid = false;
  try {
    if (options.OnImportPicture) options.OnImportPicture(name, graphic, invalid);
  } catch (...) {
    graphic.reset();
    invalid = false;
  }
  // An empty graphic from the host is treated as none, so the folder lookup still runs.
  if (graphic && graphic->IsEmpty()) graphic.reset();
  if (graphic) {
    path = name;
    return graphic;
  }
  // The host's invalid flag only holds for a graphic the host returned; the disk attempt starts
  // clean.
  invalid = false;
  std::filesystem::path file;
  // When the name resolves to no file, nothing loads and path is left untouched.
  if (!QKRTFIncludedPicturePath(name, options.BasePath, file)) return nullptr;
  graphic = QKGraphicHandler().LoadFromFile(file.string());
  if (graphic && graphic->IsEmpty()) graphic.reset();
  // path becomes what InsertPicture may store as the item's file name: the name as given for a
  // host graphic, the resolved file (converted from UTF-8) here.
  if (graphic) path = plat::Utf8ToUtf16(file.string());
  return graphic;
}

bool TQKRTFPictureBuilder::IncludePicture(const std::u16string& name, TQKRTFPosition pos,
                                          std::unique_ptr<TQKAbstractGraphic>& placeholder) {
  if (FState.HiddenSkipped()) return false;
  std::u16string path;
  bool invalid = false;
  std::unique_ptr<TQKGraphic> graphic = LoadIncluded(name, invalid, path);
  // A failed or host-invalid first attempt is retried with the QKRTFPercentDecode form of the name
  // when it differs; the retry replaces the first result only when it yields a graphic.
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
  // An invalid graphic is not inserted; it goes back as placeholder, and false lets the field
  // result be read.
  if (invalid) {
    placeholder = std::move(graphic);
    return false;
  }
  // Only graphics about to be inserted get AfterImportGraphic.
  QKGraphicHandler().AfterImportGraphic(*graphic);
  bool inserted = false;
  InsertPicture(nullptr, std::move(graphic), pos, path, inserted);
  return inserted;
}

void TQKRTFPictureBuilder::FieldPlaceholder(std::unique_ptr<TQKAbstractGraphic>& g, TQKRTFPosition pos,
                                            bool& inserted) {
  if (FState.HiddenSkipped()) return;
  // Only a TQKGraphic can become a picture item; any other graphic stays with the caller in g.
  auto* graphic = dynamic_cast<TQKGraphic*>(g.get());
  if (!graphic) return;
  // Ownership moves from g to the new unique_ptr; g is left empty.
  g.release();
  InsertPicture(nullptr, std::unique_ptr<TQKGraphic>(graphic), pos, {}, inserted);
}

namespace {

// The item's width and height in the sheet's units: the size the file suggests, scaled
// when asked; 0 keeps the graphic's own size.
void SetImageSize(TQKGraphicItemInfo& item, const TQKRTFPicture& pic, const TQKGraphic& graphic,
                  const TQKStyle& sheet) {
  const int32_t gw = graphic.Width(), gh = graphic.Height();
  bool scaled =
      QKGraphicHandler().GetGraphicType(graphic) == qkgtMetafile || pic.FPicScaleX != 100 || pic.FPicScaleY != 100;
  // An unscaled picture without a suggested size keeps ImageWidth and ImageHeight untouched.
  if (!scaled && pic.SuggestedWidthTw <= 0 && pic.SuggestedHeightTw <= 0) return;
  auto size = [&](int32_t suggestedTw, int32_t own, int32_t scale) -> int32_t {
    int32_t ownUnits = sheet.PixelsToUnits(own);
    int32_t v = suggestedTw > 0 ? sheet.TwipsToUnits(suggestedTw) : ownUnits;
    // Scaled: if TwipsToUnits gives 96 for the suggested width and \picscalex is 50, the width is
    // Round(96 / 100 * 50) = 48.
    if (scaled) return plat::Round(static_cast<double>(v) / 100.0 * scale);
    // Unscaled, a size equal to the graphic's own size in units is stored as 0, so the item
    // follows the graphic.
    return v != ownUnits ? v : 0;
  };
  item.ImageWidth = size(pic.SuggestedWidthTw, gw, pic.FPicScaleX);
  item.ImageHeight = size(pic.SuggestedHeightTw, gh, pic.FPicScaleY);
}

}  // namespace

void TQKRTFPictureBuilder::InsertPicture(TQKRTFPicture* pic, std::unique_ptr<TQKGraphic> graphic, TQKRTFPosition pos,
                                         const std::u16string& fileName, bool& inserted) {
  const TQKRTFReaderProperties& options = FState.Options;
  // With LineBreaksAsParagraphs a line break here starts a paragraph instead.
  pos = FState.AdjustPosition(pos);
  TQKStyle& sheet = FState.Current->GetQKStyle();
  const TQKRTFHyperlink* link = FLinks.Current();
  if (options.OnCustomImageItem) {
    std::unique_ptr<TCustomQKItemInfo> custom;
    options.OnCustomImageItem(*FState.Current, graphic, link != nullptr, custom, pic, fileName);
    // When the hook makes no item, nothing is inserted and inserted stays false.
    if (!custom) return;
    if (link) FLinks.ApplyLink(*custom, *link, custom->StyleNo);
    custom->ParaNo = FPlacer.ParaFor(pos);
    FPlacer.Insert(std::move(custom), {}, pos);
    inserted = true;
    return;
  }
  if (!graphic) {
    if (pic && pic->FShpPict) return;  // the \nonshppict copy is used instead
    graphic = QKRTFPlaceholderPicture();
  }
  std::u16string tag;
  // Inside a hyperlink ReadLink chooses the style and fills tag; any kind other than qksPicture
  // makes a hot picture.
  int32_t kind = link ? FLinks.ReadLink(*link, qksPicture, tag) : qksPicture;
  std::unique_ptr<TQKGraphicItemInfo> item =
      kind == qksPicture ? std::make_unique<TQKGraphicItemInfo>() : std::make_unique<TQKHotGraphicItemInfo>();
  item->VAlign = qkvaBaseline;
  if (sheet.Units == qkstuTwips) {
    // A new item's own lengths (spacing) are pixels; the sheet measures in twips.
    TQKStyleLengths pixels;
    item->ConvertToDifferentUnits(pixels, qkstuTwips);
  }
  if (pic) SetImageSize(*item, *pic, *graphic, sheet);
  item->Image = std::move(graphic);
  item->ParaNo = FPlacer.ParaFor(pos);
  if (link) {
    item->SetTag(std::move(tag));
    item->SetHint(link->Tooltip);
  }
  // The file name is kept only when StoreImagesFileNames asks for it.
  if (options.StoreImagesFileNames) item->ImageFileName = fileName;
  FPlacer.Insert(std::move(item), {}, pos);
  inserted = true;
}
