// The workflow's report helper over the document suite: loading, paginating and drawing
// through the interfaces only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/SuiteAdapters.h"

namespace {

using namespace qkapp;

std::string WriteTemp(const std::string& name, const std::string& text) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

class TOtherCanvas : public ICanvas {};

}  // namespace

TEST(SuiteAdapters, LoadsPaginatesAndDraws) {
  std::unique_ptr<IQKReportHelper> helper = CreateSuiteReportHelper();
  std::unique_ptr<ICanvas> canvas = CreateReferenceCanvas();
  helper->AssignNewStyle();
  IQKDocumentView& view = helper->Quillet();
  view.SetRTFTextStyleMode(qkrsAddIfNeeded);
  view.SetRTFParaStyleMode(qkrsAddIfNeeded);
  view.SetViewMargins(0, 0, 0, 0);
  const std::string file = WriteTemp("suite_adapters_test.rtf",
                                     "{\\rtf1\\ansi\\paperw11906\\paperh16838 {\\*\\bkmkstart top}{\\*\\bkmkend top}"
                                     "First page.\\par\\page Second page.\\par}");
  ASSERT_TRUE(view.LoadRTF(file)) << SuiteLastLoadError(view);
  EXPECT_TRUE(SuiteLastLoadError(view).empty());
  EXPECT_EQ(view.LineCount(), 2);
  EXPECT_EQ(view.DocParameters().PageWidth > 0, true);
  helper->Init(*canvas, 642);
  int calls = 0;
  while (helper->FormatNextPage(971)) ++calls;
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(helper->GetPagesCount(), 2);
  helper->DrawPageAt(76, 76, 1, *canvas, true, 971);
  TOtherCanvas other;
  EXPECT_THROW(helper->DrawPageAt(76, 76, 1, other, true, 971), std::invalid_argument);
  view.Clear();
  EXPECT_EQ(view.LineCount(), 0);
  std::filesystem::remove(file);
}

TEST(SuiteAdapters, FailedLoadsSayWhy) {
  std::unique_ptr<IQKReportHelper> helper = CreateSuiteReportHelper();
  helper->AssignNewStyle();
  IQKDocumentView& view = helper->Quillet();
  EXPECT_FALSE(view.LoadRTF("/nonexistent/dir/file.rtf"));
  EXPECT_NE(SuiteLastLoadError(view).find("cannot open the file"), std::string::npos);
  EXPECT_FALSE(view.LoadQKF("/nonexistent/dir/file.qkf"));
  EXPECT_NE(SuiteLastLoadError(view).find("/nonexistent/dir/file.qkf: cannot open the file"), std::string::npos);
}

TEST(SuiteAdapters, ResolverMapsOtherCanvases) {
  std::unique_ptr<ICanvas> reference = CreateReferenceCanvas();
  auto& suite = dynamic_cast<TSuiteCanvas&>(*reference);
  std::unique_ptr<IQKReportHelper> helper =
      CreateSuiteReportHelper([&](ICanvas&) -> plat::TCanvas* { return &suite.Canvas(); });
  helper->AssignNewStyle();
  TOtherCanvas other;
  helper->Init(other, 642);
  EXPECT_FALSE(helper->FormatNextPage(971));  // an empty document
  EXPECT_EQ(helper->GetPagesCount(), 0);
}
