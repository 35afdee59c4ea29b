// The PDF engine behind the converter workflow: qkapp::IPdfDocumentGDI over a
// TPdfDocumentGDI, whose pages record their drawing and are translated at save time.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ConverterInterfaces.h"

class TPdfDocumentGDI;
struct TPdfSettings;
namespace plat {
class TCanvas;
class TEmfRecordingCanvas;
class TFontService;
}  // namespace plat

namespace qkapp {

// The recording canvas of the current PDF page, as the report helper receives it. The
// helper draws on Canvas().
class TPdfPageCanvas : public ICanvas {
 public:
  explicit TPdfPageCanvas(plat::TEmfRecordingCanvas& canvas) : FCanvas(canvas) {}
  plat::TCanvas& Canvas() const;
  plat::TCanvas* PlatformCanvas() override { return &Canvas(); }
  plat::TEmfRecordingCanvas& Recording() const { return FCanvas; }

 private:
  plat::TEmfRecordingCanvas& FCanvas;
};

class TPdfDocumentAdapter : public IPdfDocumentGDI {
 public:
  // With `fonts`, a save first asks the font service for the families it found no face
  // for since the document was opened, and fails naming them.
  explicit TPdfDocumentAdapter(std::unique_ptr<TPdfDocumentGDI> doc, plat::TFontService* fonts = nullptr);
  ~TPdfDocumentAdapter() override;

  void SetScreenLogPixels(int32_t ppi) override;
  void SetDefaultPageWidth(uint32_t points) override;
  void SetDefaultPageHeight(uint32_t points) override;
  void SetDefaultPaperSize(TPDFPaperSize size) override;
  void SetDefaultPageLandscape(bool landscape) override;
  void AddPage() override;
  // The canvas of the current page (a TPdfPageCanvas); valid until the next AddPage.
  ICanvas& VCLCanvas() override;
  void CreateBookMark(float top, const std::string& utf8Name) override;
  void CreateLink(const TPdfRect& rect, const std::string& utf8Name, TPdfAnnotationBorder border,
                  int32_t borderWidth) override;
  // False on any error; LastError() then says why. kStandardStreamName ("-") writes the
  // PDF to standard output.
  bool SaveToFile(const std::string& fileName) override;
  void CreateUriLink(const TPdfRect& rect, const std::string& uri) override;
  void SetDocumentInfo(const TPdfDocumentInfo& info) override;
  std::vector<std::string> Warnings() const override;

  std::string LastError() const override;
  TPdfDocumentGDI& Document() { return *FDoc; }
  // Saves put the PDF into `*target` instead of a file, whatever name they are given
  // (null: into files again). The string must outlive the saves.
  void SetMemoryTarget(std::string* target) { FMemory = target; }

 private:
  // Adds a link to the page being drawn once it is translated.
  void LinkWhenDrawn(std::function<void(TPdfDocumentGDI&)> make);

  std::unique_ptr<TPdfDocumentGDI> FDoc;
  std::unique_ptr<TPdfPageCanvas> FCanvas;
  plat::TFontService* FFonts = nullptr;
  std::string* FMemory = nullptr;
  std::string FError;
  // Names of the destinations asked for: they are made with their page's translation,
  // and an empty or repeated one is refused when it is asked for.
  std::set<std::string, std::less<>> FBookmarkNames;
};

// The message for text whose fonts are missing: the families, and the packages that
// bring the fonts the converter relies on.
std::string MissingFontsMessage(const std::vector<std::string>& families);

// A new PDF document for the converter with the default settings: PDF 1.3, font subsets
// embedded, an outline, no encryption.
std::unique_ptr<IPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfDocumentOptions& options);
// The same with the command line's PDF settings (version, PDF/A-1, font embedding,
// encryption, outline); PDF/A-1 and outlines are on when either asks for them. EPdfInvalidValue when the settings
// do not validate.
std::unique_ptr<IPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfDocumentOptions& options, const TPdfSettings& settings,
                                                      plat::TFontService* fonts = nullptr);

}  // namespace qkapp
