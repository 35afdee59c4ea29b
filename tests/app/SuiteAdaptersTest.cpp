// The workflow's report helper over the document suite: loading, paginating and drawing
// through the interfaces only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/SuiteAdapters.h"

namespace {

using namespace qkapp;

// Writes the text byte for byte into the system temporary folder under a fixed name, replacing any
// file already there, and returns the path for LoadRTF.
std::string WriteTemp(const std::string& name, const std::string& text) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// A canvas of another kind than the reference canvas; with no resolver given, the helper refuses
// to draw on it.
class TOtherCanvas : public ICanvas {};

}  // namespace

TEST(SuiteAdapters, LoadsPaginatesAndDraws) {
  std::unique_ptr<IQKReportHelper> helper = CreateSuiteReportHelper();
  std::unique_ptr<ICanvas> canvas = CreateReferenceCanvas();
  helper->AssignNewStyle();
  IQKDocumentView& view = helper->Quillet();
  view.SetRTFTextStyleMode(qkrsAddIfNeeded);
  view.SetRTFParaStyleMode(qkrsAddIfNeeded);
  // With zero view margins the pages are cut only by the paper size and the Init and
  // FormatNextPage arguments.
  view.SetViewMargins(0, 0, 0, 0);
  const std::string file = WriteTemp("suite_adapters_test.rtf",
                                     "{\\rtf1\\ansi\\paperw11906\\paperh16838 {\\*\\bkmkstart top}{\\*\\bkmkend top}"
                                     "First page.\\par\\page Second page.\\par}");
  ASSERT_TRUE(view.LoadRTF(file)) << SuiteLastLoadError(view);
  EXPECT_TRUE(SuiteLastLoadError(view).empty());
  // Two paragraphs, "First page." and "Second page.", make two lines; the bookmark groups add
  // none.
  EXPECT_EQ(view.LineCount(), 2);
  EXPECT_EQ(view.DocParameters().PageWidth > 0, true);
  helper->Init(*canvas, 642);
  int calls = 0;
  while (helper->FormatNextPage(971)) ++calls;
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(helper->GetPagesCount(), 2);
  helper->DrawPageAt(76, 76, 1, *canvas, true, 971);
  TOtherCanvas other;
  // A default helper has no resolver for this canvas, so drawing on it throws instead of drawing.
  EXPECT_THROW(helper->DrawPageAt(76, 76, 1, other, true, 971), std::invalid_argument);
  view.Clear();
  EXPECT_EQ(view.LineCount(), 0);
  std::filesystem::remove(file);
}

// A section with a page of its own is loaded with the item it starts at; its pages are
// cut with its text area; clearing the document forgets it.
TEST(SuiteAdapters, SectionPagesGoWithTheirDocument) {
  std::unique_ptr<IQKReportHelper> helper = CreateSuiteReportHelper();
  std::unique_ptr<ICanvas> canvas = CreateReferenceCanvas();
  helper->AssignNewStyle();
  IQKDocumentView& view = helper->Quillet();
  view.SetRTFTextStyleMode(qkrsAddIfNeeded);
  view.SetRTFParaStyleMode(qkrsAddIfNeeded);
  view.SetViewMargins(0, 0, 0, 0);
  std::string body;
  // Thirty paragraphs, far more than a 100-pixel text area holds on one page.
  for (int i = 0; i < 30; ++i) body += "Wide line.\\par ";
  const std::string file = WriteTemp("suite_adapters_sections.rtf",
                                     "{\\rtf1\\ansi\\paperw12240\\paperh15840 First.\\sect"
                                     "\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\margtsxn0 " +
                                         body + "}");
  ASSERT_TRUE(view.LoadRTF(file)) << SuiteLastLoadError(view);
  const std::vector<TQKPageSection>& sections = view.DocParameters().Sections;
  ASSERT_EQ(sections.size(), 1u);
  // Item 0 is "First." before \sect, so the section begins at item 1.
  EXPECT_EQ(sections[0].FirstItemNo, 1);
  EXPECT_GT(sections[0].PageWidth, sections[0].PageHeight);
  // The wide section's text area is 100 pixels high: its 30 lines take several pages.
  helper->SetSectionAreas({TQKSectionTextArea{1, 900, 100}});
  helper->Init(*canvas, 600);
  while (helper->FormatNextPage(900)) {
  }
  ASSERT_GT(helper->GetPagesCount(), 3);
  // Page 1 holds only "First.", which is outside any section, so it maps to -1; every later page
  // maps to section index 0.
  EXPECT_EQ(helper->GetPageSection(1), -1);
  for (int p = 2; p <= helper->GetPagesCount(); ++p) EXPECT_EQ(helper->GetPageSection(p), 0) << p;
  view.Clear();
  EXPECT_TRUE(view.DocParameters().Sections.empty());
  std::filesystem::remove(file);
}

TEST(SuiteAdapters, FailedLoadsSayWhy) {
  std::unique_ptr<IQKReportHelper> helper = CreateSuiteReportHelper();
  helper->AssignNewStyle();
  IQKDocumentView& view = helper->Quillet();
  // The RTF message is only checked for its reason; the QKF message must also start with the path.
  EXPECT_FALSE(view.LoadRTF("/nonexistent/dir/file.rtf"));
  EXPECT_NE(SuiteLastLoadError(view).find("cannot open the file"), std::string::npos);
  EXPECT_FALSE(view.LoadQKF("/nonexistent/dir/file.qkf"));
  EXPECT_NE(SuiteLastLoadError(view).find("/nonexistent/dir/file.qkf: cannot open the file"), std::string::npos);
}

TEST(SuiteAdapters, ResolverMapsOtherCanvases) {
  std::unique_ptr<ICanvas> reference = CreateReferenceCanvas();
  // The reference canvas is a TSuiteCanvas; dynamic_cast on a reference throws std::bad_cast
  // otherwise.
  auto& suite = dynamic_cast<TSuiteCanvas&>(*reference);
  std::unique_ptr<IQKReportHelper> helper =
      CreateSuiteReportHelper([&](ICanvas&) -> plat::TCanvas* { return &suite.Canvas(); });
  helper->AssignNewStyle();
  TOtherCanvas other;
  helper->Init(other, 642);
  EXPECT_FALSE(helper->FormatNextPage(971));  // an empty document
  // Nothing was loaded, so formatting yields no page at all.
  EXPECT_EQ(helper->GetPagesCount(), 0);
}
