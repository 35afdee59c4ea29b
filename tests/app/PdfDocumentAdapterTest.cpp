// The converter's PDF document over the engine: the workflow's calls, pages drawn on
// the page canvases, and the saved file checked with qpdf, pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/PdfDocumentAdapter.h"
#include "pdf/PdfDocumentGDI.h"
#include "pdf/PdfEmfEnumerator.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfOptions.h"
#include "platform/EmfRecorder.h"

namespace {

using namespace qkapp;

// stderr is merged into the output and the exit status is dropped, so callers judge by text alone.
// A failed popen gives an empty string.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The shell's command -v exits with 0 only when the tool is on the PATH.
bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// The per-process folder keeps parallel runs apart. It is created on each call, and missing
// parents are created too.
std::string TempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("qk_adapter_tests_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// dynamic_cast to a reference throws std::bad_cast when the canvas is not a page canvas. As in
// GDI, the negative height asks for a character height of 16.
void Write(ICanvas& canvas, TPoint at, std::u16string_view text) {
  auto& page = dynamic_cast<TPdfPageCanvas&>(canvas);
  TLogFont f;
  f.lfHeight = -16;
  f.lfFaceName = u"Arial";
  page.Canvas().SetFont(f);
  page.Canvas().TextOut(at, text);
}

// Landscape letter must come out as 792 x 612 pts. A repeated or empty bookmark name throws,
// repeated VCLCanvas calls return the same object, and the link on page two names the "top"
// bookmark made on page one.
TEST(PdfDocumentAdapter, TheWorkflowsCallsMakeAFile) {
  auto doc = CreatePdfDocumentGDI(TPdfDocumentOptions{});
  doc->SetScreenLogPixels(96);
  doc->SetDefaultPaperSize(qkapp::psLetter);
  doc->SetDefaultPageLandscape(true);
  doc->AddPage();
  Write(doc->VCLCanvas(), {72, 72}, u"Landscape letter");
  doc->CreateBookMark(500, "top");
  EXPECT_THROW(doc->CreateBookMark(400, "top"), EPdfInvalidValue);
  EXPECT_THROW(doc->CreateBookMark(400, ""), EPdfInvalidValue);
  doc->AddPage();
  ICanvas& second = doc->VCLCanvas();
  EXPECT_EQ(&second, &doc->VCLCanvas());
  Write(second, {72, 72}, u"Second sheet");
  doc->CreateLink(qkapp::TPdfRect{50, 500, 150, 520}, "top", qkapp::abSolid, 1);
  const std::string path = TempPath("adapter.pdf");
  // The cast assumes the factory returns a TPdfDocumentAdapter, which is needed to print LastError
  // when the save fails.
  ASSERT_TRUE(doc->SaveToFile(path)) << static_cast<TPdfDocumentAdapter&>(*doc).LastError();
  // The save is checked before the tool check, so it is exercised even where the PDF tools are
  // absent.
  if (!Have("qpdf") || !Have("pdfinfo") || !Have("pdftotext")) GTEST_SKIP() << "PDF tools not installed";
  EXPECT_NE(Shell("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string info = Shell("pdfinfo '" + path + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("792 x 612 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.3"), std::string::npos) << info;
  const std::string text = Shell("pdftotext '" + path + "' -");
  ASSERT_NE(text.find("Landscape letter"), std::string::npos) << text;
  // The first page's text must come before the second's in the extracted text, which confirms the
  // page order.
  EXPECT_LT(text.find("Landscape letter"), text.find("Second sheet")) << text;
  EXPECT_NE(Shell("qpdf --json=2 '" + path + "'").find("\"/Subtype\": \"/Link\""), std::string::npos);
}

TEST(PdfDocumentAdapter, FailuresAreReportedNotThrownBySave) {
  auto doc = CreatePdfDocumentGDI(TPdfDocumentOptions{});
  // Asking for a canvas before any AddPage throws, while a save with no page returns false instead
  // of throwing.
  EXPECT_THROW(doc->VCLCanvas(), EPdfInvalidOperation);
  // Nothing to save: no page.
  EXPECT_FALSE(doc->SaveToFile(TempPath("empty.pdf")));
  doc->AddPage();
  auto& adapter = static_cast<TPdfDocumentAdapter&>(*doc);
  // A save into a folder that does not exist returns false, and its reason is kept for LastError.
  EXPECT_FALSE(doc->SaveToFile(TempPath("no/such/dir/x.pdf")));
  // The folder that is missing and the system's reason.
  EXPECT_NE(
      adapter.LastError().find("cannot create a file in " + TempPath("no/such/dir") + ": No such file or directory"),
      std::string::npos)
      << adapter.LastError();
}

TEST(PdfDocumentAdapter, CommandLineSettingsReachTheFile) {
  TPdfSettings settings;
  // Settings passed as the second argument decide the version and the encryption of the written
  // file.
  settings.Document.Version = pdf15;
  settings.Encryption.Level = elRC4_128;
  settings.Encryption.OwnerPassword = "owner";
  auto doc = CreatePdfDocumentGDI(TPdfDocumentOptions{}, settings);
  doc->AddPage();
  Write(doc->VCLCanvas(), {10, 10}, u"secret");
  const std::string path = TempPath("encrypted.pdf");
  ASSERT_TRUE(doc->SaveToFile(path));
  if (!Have("qpdf") || !Have("pdfinfo")) GTEST_SKIP() << "PDF tools not installed";
  const std::string info = Shell("pdfinfo '" + path + "'");
  EXPECT_NE(info.find("PDF version:     1.5"), std::string::npos) << info;
  EXPECT_NE(info.find("Encrypted:       yes"), std::string::npos) << info;
  EXPECT_NE(Shell("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"), std::string::npos);

  TPdfSettings bad;
  bad.Encryption.Level = elRC4_40;  // no owner password
  // The settings are checked when the document is created, so this combination fails in the
  // factory itself.
  EXPECT_THROW(CreatePdfDocumentGDI(TPdfDocumentOptions{}, bad), EPdfInvalidValue);
}

// A heading comment becomes an outline entry of the file, whose information and web
// link come through the adapter as well.
TEST(PdfDocumentAdapter, HeadingsInformationAndWebLinksReachTheFile) {
  auto doc = CreatePdfDocumentGDI(TPdfDocumentOptions{});  // outlines by default
  doc->SetDocumentInfo({"A title", "An author", "", "", "qkpdf"});
  doc->AddPage();
  auto& page = dynamic_cast<TPdfPageCanvas&>(doc->VCLCanvas());
  // The outline entry is written as a GDI comment after a MoveTo to the same point where the
  // heading text is drawn.
  const std::string heading = PdfGdiCommentData(pgcOutline, "\1First chapter");
  page.Canvas().MoveTo({10, 100});
  page.Canvas().GdiComment(plat::TBytes(reinterpret_cast<const uint8_t*>(heading.data()), heading.size()));
  Write(doc->VCLCanvas(), {10, 100}, u"First chapter");
  doc->CreateUriLink(qkapp::TPdfRect{10, 700, 100, 720}, "https://example.org/");
  const std::string path = TempPath("outline.pdf");
  ASSERT_TRUE(doc->SaveToFile(path));
  // A save like this one must produce no warnings.
  EXPECT_TRUE(doc->Warnings().empty());
  if (!Have("qpdf") || !Have("pdfinfo")) GTEST_SKIP() << "PDF tools not installed";
  const std::string info = Shell("pdfinfo '" + path + "'");
  EXPECT_NE(info.find("Title:           A title"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          An author"), std::string::npos) << info;
  const std::string outlines = Shell("qpdf --json --json-key=outlines '" + path + "'");
  EXPECT_NE(outlines.find("\"title\": \"First chapter\""), std::string::npos) << outlines;
  // The link is looked for in qpdf's JSON form, where string values carry the "u:" prefix.
  EXPECT_NE(Shell("qpdf --json '" + path + "'").find("\"/URI\": \"u:https://example.org/\""), std::string::npos);
}

}  // namespace
