/*
 * Checks how the display check turns a screen's resolution and DPI into a logical size, a verdict
 * and a message, and how it picks the offered mode to recommend. CheckDisplay takes the metrics,
 * the offered modes and the width stored after an earlier answer. DispWidAfterAnswer gives the
 * width to store, and RecommendationText names the best offered mode.
 */
#include "app/display_check.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace {

// 1920 x 1080 is on this list, so each CheckDisplay message built from it recommends that mode.
const std::vector<DisplayMode> kOffers1080 = {{1024, 768}, {1920, 1080}, {2560, 1440}};

struct DisplayCase {
  const char* name;
  DisplayMetrics metrics;
  // The width stored after an earlier yes; 0 when there is none.
  std::int32_t dispWid;
  DisplayVerdict verdict;
  int logicalWidth;
  int logicalHeight;
};
// Short, stable test names (the default prints the object's bytes).
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplayCheckCases : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheckCases, GivesTheVerdictForTheLogicalSize) {
  const DisplayCase& c = GetParam();
  const DisplayCheckResult result = CheckDisplay(c.metrics, kOffers1080, c.dispWid);
  EXPECT_EQ(result.verdict, c.verdict);
  // largeEnough is false only for TooSmall, and every verdict but LargeEnough carries a message.
  EXPECT_EQ(result.largeEnough, c.verdict != DisplayVerdict::TooSmall);
  EXPECT_EQ(result.logical.width, c.logicalWidth);
  EXPECT_EQ(result.logical.height, c.logicalHeight);
  EXPECT_EQ(result.text.empty(), c.verdict == DisplayVerdict::LargeEnough);
}

// Traced: 1599 wide is too small and 1600 x 900 passes. 2304 x 1296 draws a recommendation unless
// 2304 is stored; 2303 does not. 1920 x 1080 at 120 dpi is 1920·96/120 = 1536 by 864, too small.
// 3840 x 2160 at 144 dpi is 2560 x 1440.
INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayCheckCases,
    ::testing::Values(
        DisplayCase{"narrow_by_one", {1599, 1000, 96}, 0, DisplayVerdict::TooSmall, 1599, 1000},
        DisplayCase{"exactly_1600x900", {1600, 900, 96}, 0, DisplayVerdict::LargeEnough, 1600, 900},
        DisplayCase{"wide_first_time", {2304, 1296, 96}, 0, DisplayVerdict::RecommendChange, 2304, 1296},
        DisplayCase{"wide_after_yes", {2304, 1296, 96}, 2304, DisplayVerdict::LargeEnough, 2304, 1296},
        DisplayCase{"wide_by_one_less", {2303, 1296, 96}, 0, DisplayVerdict::LargeEnough, 2303, 1296},
        DisplayCase{"full_hd_at_125", {1920, 1080, 120}, 0, DisplayVerdict::TooSmall, 1536, 864},
        DisplayCase{"4k_at_150", {3840, 2160, 144}, 0, DisplayVerdict::RecommendChange, 2560, 1440}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayCheck, TooSmallMessageHasItsPiecesInOrder) {
  const DisplayCheckResult result = CheckDisplay({1920, 1080, 120}, kOffers1080, 0);
  // In order: the minimum, the logical size, the mode in use with its 125% scale, then the
  // recommendation, whose line opens with a full-width space.
  EXPECT_EQ(result.text,
            "ディスプレイの表示サイズを 1600 x 900 以上に設定してください。\n\n"
            "現在のディスプレイ表示サイズ：1536 x 864\n"
            "現在の設定：解像度 1920 x 1080 (拡大/縮小 125%)\n\n　"
            "推奨設定：解像度 1920 x 1080 (拡大/縮小 100%)");
}

TEST(DisplayCheck, RecommendationAsksWhetherToStayQuiet) {
  const DisplayCheckResult result = CheckDisplay({2304, 1296, 96}, kOffers1080, 0);
  EXPECT_EQ(result.text,
            "ディスプレイの設定変更を推奨します。\n\n"
            "現在のディスプレイ表示サイズ：2304 x 1296\n"
            "現在の設定：解像度 2304 x 1296 (拡大/縮小 100%)\n\n　"
            "推奨設定：解像度 1920 x 1080 (拡大/縮小 100%)\n\n"
            "今後このメッセージを表示しないようにしますか？");
  // Yes stores the logical width, so this display stays quiet next time (wide_after_yes); no
  // stores 0.
  EXPECT_EQ(DispWidAfterAnswer(true, result.logical), 2304);
  EXPECT_EQ(DispWidAfterAnswer(false, result.logical), 0);
}

struct RecommendationCase {
  const char* name;
  std::vector<DisplayMode> modes;
  const char* text;
};
// Short, stable test names (the default prints the object's bytes).
void PrintTo(const RecommendationCase& c, std::ostream* os) { *os << c.name; }

class RecommendationCases : public ::testing::TestWithParam<RecommendationCase> {};

TEST_P(RecommendationCases, NamesTheBestOfferedMode) {
  EXPECT_EQ(RecommendationText(GetParam().modes), GetParam().text);
}

// 1920 x 1080 wins wherever it stands. Otherwise the nearest width decides: 2048 (128 off) beats
// 1680 and 2160 (240 off). Height then picks 1152 over 1536. Equal distances keep the first
// listed.
INSTANTIATE_TEST_SUITE_P(
    Modes, RecommendationCases,
    ::testing::Values(
        RecommendationCase{"exact_1080_wins_even_late",
                           {{1680, 1050}, {2048, 1152}, {1920, 1080}},
                           "推奨設定：解像度 1920 x 1080 (拡大/縮小 100%)"},
        RecommendationCase{"closest_width_then_height",
                           {{2160, 1440}, {1680, 1050}, {2048, 1536}, {2048, 1152}},
                           "推奨設定：解像度 2048 x 1152 (拡大/縮小 100%)"},
        RecommendationCase{"first_of_equals",
                           {{1800, 1000}, {2040, 1160}},
                           "推奨設定：解像度 1800 x 1000 (拡大/縮小 100%)"},
        RecommendationCase{"portrait_and_odd_output_ignored",
                           {{1080, 1920}, {1920, 1080, false}, {1600, 899}, {2161, 1200}},
                           "推奨設定：なし"},
        RecommendationCase{"nothing_offered", {}, "推奨設定：なし"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayCheck, WithoutAListOfModesTheModeInUseIsTheOneOffered) {
  // With an empty list the mode in use is the only candidate: 1920 x 1080 can be named, 1280 x
  // 1024 cannot.
  EXPECT_NE(CheckDisplay({1920, 1080, 120}, {}, 0).text.find("推奨設定：解像度 1920 x 1080"), std::string::npos);
  EXPECT_NE(CheckDisplay({1280, 1024, 96}, {}, 0).text.find("推奨設定：なし"), std::string::npos);
}

TEST(DisplayCheck, ZeroDpiCountsAsOneHundredPercent) {
  // DPI 0 gives scale 100, so the logical width equals the physical one.
  const LogicalDisplay logical = LogicalDisplayOf({1920, 1080, 0});
  EXPECT_EQ(logical.scale, 100);
  EXPECT_EQ(logical.width, 1920);
}

}  // namespace
