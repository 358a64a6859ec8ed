/*
 * Checks a depth axis drawn in a band to the left of a plot: ViewAxis configures it and lays it
 * out against a 720 x 480 plot, and Draw sends its ticks, labels and band outline to a recording
 * canvas. The tests compare the recorded geometry with values worked out from the range. Tick
 * kinds are told apart by the x where each line starts: long ticks at the band's left edge kL -
 * 70, medium ones at kL - 15 and short ones at kL - 7. In each test the axis is laid out in
 * ViewAxis before a range is set or it is drawn.
 */
#include "imaging/gr_axis_depth.h"

#include <gtest/gtest.h>

#include "imaging/axis_canvas.h"
#include "recording_axis_canvas.h"

namespace {

// The plot is 720 pixels wide and kB - kT = 480 rows tall, which is the PixelLength expected
// below.
constexpr int kL = 100, kT = 50, kR = 820, kB = 530;  // a 480-row plot

// The axis as the developed-image view configures it, with a label of 60 x 23 pixels.
CGrAxisDepth ViewAxis(int labelWidth = 60, int labelHeight = 23) {
  CGrAxisDepth axis;
  axis.SetKind(0, 0);
  axis.SetStyle(3, 4, 2);
  axis.SetTextFormat(kAxisTextRight | kAxisTextVCenter | kAxisTextSingleLine | kAxisTextNoClip |
                     kAxisTextNoPrefix);
  axis.SetLabelSize(labelWidth, labelHeight);
  axis.SetShortTicks(true);
  // Every x asserted below follows from kL and the label width. With a 60 pixel label the band
  // runs from kL - 70 to kL - 2 and spans the plot's rows.
  axis.Layout({kL, kT, kR, kB});
  return axis;
}

// Keeps the recorded order, so the tick rows of one kind compare as a single vector.
std::vector<int> Ys(const std::vector<CRecordingAxisCanvas::SLine>& lines) {
  std::vector<int> ys;
  for (const auto& l : lines) ys.push_back(l.y);
  return ys;
}

TEST(GrAxisDepth, LayoutBesideThePlot) {
  CGrAxisDepth axis = ViewAxis(60);
  // The axis line sits 3 pixels left of the plot and the short ticks span the 4 pixels to its
  // left. Labels end 10 pixels left of the plot and start one label width before that.
  EXPECT_EQ(axis.AxisLineX(), kL - 3);
  EXPECT_EQ(axis.ShortTickLeft(), kL - 7);
  EXPECT_EQ(axis.ShortTickRight(), kL - 3);
  EXPECT_EQ(axis.LabelLeft(), kL - 70);
  EXPECT_EQ(axis.LabelRight(), kL - 10);
  EXPECT_EQ(axis.LabelBand(), (SPixRect{kL - 70, kT, kL - 2, kB}));
  EXPECT_EQ(axis.MediumTickLeft(), kL - 15);
  EXPECT_DOUBLE_EQ(axis.PixelLength(), 480.0);

  // The view learns its left margin from a layout on a probe rectangle: band width + 10.
  axis.Layout({100, 100, 460, 600});
  // The band is 68 pixels wide whatever rectangle is passed, so the probe layout gives a margin of
  // 78.
  EXPECT_EQ(axis.LabelBand().Width() + 10, 78);
}

TEST(GrAxisDepth, WindowStartingOnALongTick) {
  CGrAxisDepth axis = ViewAxis();
  axis.SetRange(1'119'750, 1'000'000);  // order of the arguments does not matter
  EXPECT_EQ(axis.Minimum(), 1'000'000);
  EXPECT_EQ(axis.Maximum(), 1'119'750);
  EXPECT_EQ(axis.RangeInt(), 119'750);

  CRecordingAxisCanvas canvas;
  axis.Draw(canvas);

  // Labels are drawn for every long tick up to LastLongTick, even past the plot. The clip set to
  // the band hides those.
  ASSERT_EQ(canvas.texts.size(), 3u);  // 100, 110 and 120, the last one below the plot
  EXPECT_EQ(canvas.texts[0].text, "100");
  EXPECT_EQ(canvas.texts[1].text, "110");
  // A label box is 23 rows tall and ends 2 rows below its tick. For the tick at kT it runs from kT
  // - 21 to kT + 2.
  EXPECT_EQ(canvas.texts[0].rect, (SPixRect{kL - 70, kT - 23 + 2, kL - 10, kT + 2}));
  EXPECT_EQ(canvas.texts[1].rect.bottom, kT + 400 + 2);  // 100000 * 480 / 119750 = 400.8
  EXPECT_GE(canvas.texts[2].rect.top, kB);                // clipped away by the band
  for (const auto& t : canvas.texts) EXPECT_TRUE(t.clipped);
  EXPECT_EQ(canvas.clip, axis.LabelBand());

  const auto longTicks = canvas.LinesFrom(kL - 70);
  // Rows are truncated. 100000 um gives 400.8, so 400, and 200000 * 480 / 119750 = 801.7 gives
  // 801, below the plot but still drawn inside the band clip.
  EXPECT_EQ(Ys(longTicks), (std::vector<int>{kT, kT + 400, kT + 801}));
  EXPECT_EQ(longTicks[0].x2, kL - 2);

  const auto medium = canvas.LinesFrom(kL - 15);
  // Medium ticks come every 50000 um, 200.4 rows apart. The next one, at about 601, lies past the
  // 480 rows and is not drawn.
  EXPECT_EQ(Ys(medium), (std::vector<int>{kT, kT + 200, kT + 400}));
  // Medium ticks are recorded with no clip set.
  for (const auto& l : medium) EXPECT_FALSE(l.clipped);

  const auto shortTicks = canvas.LinesFrom(kL - 7);
  // Short ticks come every 10000 um, which is 40.08 rows, so 1 110 000 lands on row 440. The next
  // one, 1 120 000, is above the maximum of 1 119 750.
  ASSERT_EQ(shortTicks.size(), 12u);  // 1 000 000 ... 1 110 000
  EXPECT_EQ(shortTicks[1].y, kT + 40);
  EXPECT_EQ(shortTicks.back().y, kT + 440);
  EXPECT_EQ(shortTicks.back().x2, kL - 3);

  ASSERT_EQ(canvas.outlines.size(), 1u);
  EXPECT_EQ(canvas.outlines[0], axis.LabelBand());
}

TEST(GrAxisDepth, WindowBetweenLongTicks) {
  CGrAxisDepth axis = ViewAxis();
  axis.SetRange(995'000, 1'114'750);
  // Long ticks round the minimum up and the maximum up to a multiple of 100000. The 5000 um from
  // 995000 to the first tick give 5000 * 480 / 119750 = 20.04, so row 20.
  EXPECT_EQ(axis.FirstLongTick(), 1'000'000);
  EXPECT_EQ(axis.LastLongTick(), 1'200'000);
  EXPECT_EQ(axis.DepthToY(1'000'000), kT + 20);

  CRecordingAxisCanvas canvas;
  axis.Draw(canvas);
  ASSERT_FALSE(canvas.texts.empty());
  EXPECT_EQ(canvas.texts[0].text, "100");
  EXPECT_EQ(Ys(canvas.LinesFrom(kL - 70)).front(), kT + 20);
}

// Each first tick is the minimum rounded up to the next multiple of 10000, 50000 or 100000.
// Rounding goes toward larger values on both sides of zero, so -15000 gives -10000 and 0, not
// -20000.
TEST(GrAxisDepth, FirstTicksRoundUpwardOnBothSidesOfZero) {
  struct Case {
    int minimum, firstShort, firstMedium, firstLong;
  } cases[] = {
      {-15'000, -10'000, 0, 0},
      {-150'000, -150'000, -150'000, -100'000},
      {0, 0, 0, 0},
      {1, 10'000, 50'000, 100'000},
      {120'000, 120'000, 150'000, 200'000},
  };
  for (const auto& c : cases) {
    CGrAxisDepth axis = ViewAxis();
    axis.SetRange(c.minimum, c.minimum + 500'000);
    EXPECT_EQ(axis.FirstShortTick(), c.firstShort) << c.minimum;
    EXPECT_EQ(axis.FirstMediumTick(), c.firstMedium) << c.minimum;
    EXPECT_EQ(axis.FirstLongTick(), c.firstLong) << c.minimum;
  }
}

// Label text is the tick depth divided by 10000. The long tick at 0 lies past the maximum of
// -10000 and still gets its label.
TEST(GrAxisDepth, NegativeLabelsAndNoShortTicksWhenOff) {
  CGrAxisDepth axis = ViewAxis();
  axis.SetShortTicks(false);
  axis.SetRange(-250'000, -10'000);
  CRecordingAxisCanvas canvas;
  axis.Draw(canvas);
  EXPECT_TRUE(canvas.LinesFrom(kL - 7).empty());
  ASSERT_EQ(canvas.texts.size(), 3u);
  EXPECT_EQ(canvas.texts[0].text, "-20");
  EXPECT_EQ(canvas.texts[1].text, "-10");
  EXPECT_EQ(canvas.texts[2].text, "0");
}

// Drawing for a window of rows skips only what cannot reach those rows.
TEST(GrAxisDepth, RowWindowKeepsEverythingThatReachesIt) {
  CGrAxisDepth axis = ViewAxis();
  axis.SetRange(995'000, 1'114'750);
  CRecordingAxisCanvas all;
  axis.Draw(all);
  // Windows of 13 rows walk past the bottom of the plot, so they also cover ticks and labels drawn
  // below it.
  for (int from = 0; from < kB + 40; from += 13) {
    CRecordingAxisCanvas part;
    axis.Draw(part, from, from + 13);
    // A tick or label counts as reaching the window if it lies within two label heights, plus the
    // 2-row label offset, of it.
    auto near = [&](int y) { return y + 2 * 23 + 2 >= from && y - 2 * 23 < from + 13; };
    for (const auto& l : all.lines)
      if (near(l.y)) {
        bool found = false;
        for (const auto& p : part.lines) found |= p.y == l.y && p.x1 == l.x1;
        EXPECT_TRUE(found) << "tick at " << l.y << " for rows from " << from;
      }
    for (const auto& t : all.texts)
      if (near(t.rect.bottom)) {
        bool found = false;
        for (const auto& p : part.texts) found |= p.text == t.text;
        EXPECT_TRUE(found) << "label " << t.text << " for rows from " << from;
      }
    // The partial draw must really leave things out, not just redraw everything.
    EXPECT_LT(part.lines.size(), all.lines.size());
  }
}

TEST(GrAxisDepth, ExtremeWindowDoesNotOverflow) {
  CGrAxisDepth axis = ViewAxis();
  // The first and last ticks are rounded up from values near the int limit. Only the loop ending
  // and the outline being drawn are checked.
  axis.SetRange(INT32_MAX - 250, INT32_MAX);
  CRecordingAxisCanvas canvas;
  axis.Draw(canvas);  // must end, with every tick inside the int range
  EXPECT_EQ(canvas.outlines.size(), 1u);
}

}  // namespace
