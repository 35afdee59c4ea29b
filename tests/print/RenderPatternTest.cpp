// Underlines and line patterns: the bars each pattern draws, and walks that always end.
#include <gtest/gtest.h>

#include "DrawRecordDump.h"
#include "suite/layout/QKFakeGrIn.h"
#include "suite/print/QKPatternLine.h"

namespace {

// Bars are centred on y 10 by thickness: thickness 1 is row 10, thickness 2 rows 9 and 10, and
// thickness 3 rows 9 to 11. A unit of 0 lets the pattern size itself from the thickness.
struct PatternCase {
  const char* Name;
  TQKLinePattern Pattern;
  int32_t Unit, Left, Right, T;
  std::vector<TRect> Bars;  // at y = 10
};

class PatternLine : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternLine, DrawsTheBars) {
  const PatternCase& c = GetParam();
  TQKFakeGraphicInterface gi;
  plat::TEmfRecordingCanvas canvas(TSize{400, 100});
  // The call takes the colour, pattern and unit, then y 10, then the right end before the left
  // one.
  QKDrawPatternLine(gi, canvas, clBlack, c.Pattern, c.Unit, 10, c.Right, c.Left, c.T);
  EXPECT_EQ(drawtest::Fills(canvas.Finish()), c.Bars);
}

// The periods follow from the bars: DashDot with unit 14 is a dash of 8, a gap of 2, a dot of 2
// and a gap of 2. DashDotDot with unit 16 is a dash of 6 and two dots with gaps of 2; its dash at
// 16 is cut to 4 by the right end 20. A third square at 8 would end at 10, past 9, so only two are
// drawn. Empty has left equal to right.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternLine,
    ::testing::Values(
        // A dashed line of thickness 2: dashes 4 pixels long every 6 pixels, the last cut.
        PatternCase{
            "Dashes", qklpDashes, 0, 0, 20, 2, {{0, 9, 4, 11}, {6, 9, 10, 11}, {12, 9, 16, 11}, {18, 9, 20, 11}}},
        PatternCase{"ThickSolid", qklpSolid, 0, 5, 25, 3, {{5, 9, 25, 12}}},
        // Dotted underline: unit 4 at 96 ppi, a dash of 2 every 4.
        PatternCase{"ShortDashes", qklpShortDashes, 4, 0, 10, 1, {{0, 10, 2, 11}, {4, 10, 6, 11}, {8, 10, 10, 11}}},
        PatternCase{"SparseDots",
                    qklpSparseDots,
                    0,
                    0,
                    10,
                    1,
                    {{0, 10, 1, 11}, {3, 10, 4, 11}, {6, 10, 7, 11}, {9, 10, 10, 11}}},
        // Small dots are squares while they fit before the right end.
        PatternCase{"Squares", qklpDots, 0, 0, 9, 2, {{0, 9, 2, 11}, {4, 9, 6, 11}}},
        PatternCase{"DashDot",
                    qklpDashDot,
                    14,
                    0,
                    30,
                    1,
                    {{0, 10, 8, 11}, {10, 10, 12, 11}, {14, 10, 22, 11}, {24, 10, 26, 11}, {28, 10, 30, 11}}},
        PatternCase{"DashDotDot",
                    qklpDashDotDot,
                    16,
                    0,
                    20,
                    1,
                    {{0, 10, 6, 11}, {8, 10, 10, 11}, {12, 10, 14, 11}, {16, 10, 20, 11}}},
        PatternCase{"Empty", qklpDashes, 0, 10, 10, 1, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Thickness 0 still yields bars exactly 1 pixel high and at least 1 wide, and units of 0, 1 and −1
// must not stall the walk. A fresh canvas per pattern and unit keeps the fills apart.
TEST(PatternLineWalk, ZeroThicknessAndTinyUnitsStillEnd) {
  TQKFakeGraphicInterface gi;
  for (TQKLinePattern p : {qklpDots, qklpShortDashes, qklpDashes, qklpDashDot, qklpDashDotDot, qklpSparseDots})
    for (int32_t unit : {0, 1, -1}) {
      plat::TEmfRecordingCanvas canvas(TSize{400, 100});
      QKDrawPatternLine(gi, canvas, clBlack, p, unit, 10, 50, 0, 0);
      for (const TRect& r : drawtest::Fills(canvas.Finish())) {
        EXPECT_GE(r.Width(), 1) << p << " " << unit;
        EXPECT_EQ(r.Height(), 1);
      }
    }
}

TEST(PatternLineWalk, AnEnormousWidthIsCutShort) {
  TQKFakeGraphicInterface gi;
  plat::TEmfRecordingCanvas canvas(TSize{400, 100});
  // Sparse dots every 3 pixels over a span of two billion would need hundreds of millions of
  // pieces. The count of BitBlt records is capped by kQKMaxPatternPieces instead.
  QKDrawPatternLine(gi, canvas, clBlack, qklpSparseDots, 0, 10, 1000000000, -1000000000, 1);
  EXPECT_LE(drawtest::CountRecords(canvas.Finish(), plat::EMR_BITBLT), kQKMaxPatternPieces);
}

TEST(Underline, DoubleGivesTwoThinLinesAboveAndBelow) {
  // A font underline of 2: two 1-pixel lines 2 pixels above and below the position.
  TQKFakeGraphicInterface gi;
  plat::TEmfRecordingCanvas canvas(TSize{400, 100});
  // Arguments run type, colour, thickness 2, y 20, right 50, left 10. Both double lines are pen
  // lines rather than fills, sharing one pen selected before the first lineto.
  QKDrawUnderline(gi, canvas, qkutDouble, clBlack, 2, 20, 50, 10);
  EXPECT_EQ(drawtest::DumpRecords(canvas.Finish()),
            "moveto 10,18\npen style 0 width 1 colour 000000\nlineto 50,18\nmoveto 10,22\nlineto 50,22\n");
}

TEST(Underline, ThickTypesDoubleTheThickness) {
  TQKFakeGraphicInterface gi;
  plat::TEmfRecordingCanvas canvas(TSize{400, 100});
  // Thickness 2 doubled to 4 fills rows 18 to 21 around y 20 from x 10 to 50.
  QKDrawUnderline(gi, canvas, qkutThick, clBlack, 2, 20, 50, 10);
  QKDrawUnderline(gi, canvas, qkutNormal, clBlack, 2, 40, 30, 30);  // left = right: nothing
  EXPECT_EQ(drawtest::Fills(canvas.Finish()), (std::vector<TRect>{{10, 18, 50, 22}}));
}

}  // namespace
