// Style references written as names (qkfoUseStyleNames) load back to the same styles.
#include <gtest/gtest.h>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"

namespace {

struct TDoc {
  TQKStyle Style;
  TCustomQKData Doc{Style};
};

TEST(QKFStyleNames, ReferencesByNameLoadBackToTheSameStyles) {
  TDoc source;
  ASSERT_GE(source.Style.TextStyles.Count(), 3);
  source.Style.ParaStyles.Add().StyleName = u"Quote \"x\"";
  // Style 2 shares the name of style 1: a reader would take style 1 for the name, so
  // style 2 stays a number.
  source.Style.TextStyles.ItemAt(1).StyleName = u"Emphasis";
  source.Style.TextStyles.ItemAt(2).StyleName = u"Emphasis";
  const int para = source.Style.ParaStyles.Count() - 1;
  const std::string file = "-8 1 3 1\r\n1 1 " + std::to_string(para) + " 0 0 0\r\na\r\n2 1 0 0 0 0\r\nb\r\n";
  TQKFLoadSettings load;
  load.Options = kQKFWholeDocumentOptions;
  ASSERT_TRUE(LoadQKFFromBytes(source.Doc, file, load).Ok);

  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TQKFSaveSettings save;
    save.Binary = binary;
    save.Options |= QKFOpt(qkfoUseStyleNames);
    const std::string saved = SaveQKFToString(source.Doc, save);
    EXPECT_NE(saved.find("\"Emphasis\" 1 \"Quote \"\"x\"\"\" "), std::string::npos);
    EXPECT_NE(saved.find("2 1 \""), std::string::npos);
    TDoc back;
    const TQKFLoadResult r = LoadQKFFromBytes(back.Doc, saved, load);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(DumpQKData(back.Doc), DumpQKData(source.Doc));
  }
}

}  // namespace
