/*
 * Tests the status readouts, all fed through SStaSource::Push: the depth text, the ground unit's
 * colour, the speed text and bar, the battery gauge and the debug panel. Each readout writes
 * either to a CColorStrCtl it was given or to its own CSoloCrtBitmap. Redraw paints whatever state
 * holds, while UpdateIfChanged repaints only when its own inputs changed and says so through its
 * result. CFakeClock supplies the time, so sampling spacing and refresh limits advance by exact
 * steps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QImage>

#include "platform/clock.h"
#include "widgets/batt_status.h"
#include "widgets/color.h"
#include "widgets/color_str_ctl.h"
#include "widgets/mini_dbg_info.h"
#include "widgets/sta_depth.h"
#include "widgets/sta_gnd_unit.h"
#include "widgets/sta_speed.h"

namespace {

// The link is up, ready, valid and fresh, and the other fields keep their defaults; ColourFor
// turns this into green (0, 255, 0).
SStaInputs Healthy() {
  SStaInputs in;
  in.linkUp = true;
  in.ready = true;
  in.valid = true;
  in.stale = false;
  return in;
}

// Reads from the bitmap's image, in the image's own pixels.
QColor Pixel(const CSoloCrtBitmap& bitmap, int x, int y) { return bitmap.Image().pixelColor(x, y); }

// ---- depth -----------------------------------------------------------------

TEST(StaDepth, TextTruncatesTowardZeroToWholeMillimetres) {
  struct Case {
    std::int32_t um;
    const char* text;
  };
  // Truncation toward zero: -999 um prints without a minus sign, -1500 um gives -0.001, and
  // INT32_MAX um gives 2147.483 m. Every text ends with a space.
  for (const Case& c : {Case{1234567, "1.234 m "}, Case{-999, "0.000 m "}, Case{-1500, "-0.001 m "},
                        Case{0, "0.000 m "}, Case{999, "0.000 m "}, Case{-2400000, "-2.400 m "},
                        Case{INT32_MAX, "2147.483 m "}, Case{INT32_MIN, "-2147.483 m "}}) {
    EXPECT_EQ(CStaDepth::DepthText(c.um).toStdString(), c.text) << c.um;
  }
}

TEST(StaDepth, RepaintsOnlyOnADepthChangeAndRedrawWaitsForTheEntry) {
  SStaSource source;
  // The label's first text stays in place until the depth readout writes over it.
  CColorStrCtl label("-888.888 m", Qt::AlignRight);
  CStaDepth depth(source, &label);
  source.Push(Healthy());
  source.current.depth = 5000;
  // While editing is on, Redraw leaves the label alone; it writes the depth only once editing
  // ends.
  depth.SetEditing(true);
  depth.Redraw();
  EXPECT_EQ(label.Text(), "-888.888 m");  // the entry is open: the readout waits
  depth.SetEditing(false);
  depth.Redraw();
  // 5000 um is 5 mm, which prints as 0.005 m.
  EXPECT_EQ(label.Text(), "0.005 m ");

  SStaInputs next = source.current;
  source.Push(next);
  // The same depth pushed again means no repaint.
  EXPECT_FALSE(depth.UpdateIfChanged());
  next.depth = 6000;
  next.motorRpm = 7;  // other inputs do not matter
  source.Push(next);
  EXPECT_TRUE(depth.UpdateIfChanged());
  EXPECT_EQ(label.Text(), "0.006 m ");
  source.Push(next);
  EXPECT_FALSE(depth.UpdateIfChanged());
}

// ---- ground unit -----------------------------------------------------------

TEST(StaGndUnit, ColourTable) {
  struct Case {
    const char* what;
    SStaInputs in;
    bool developer;
    ColorRef colour;
  };
  // Copies Healthy and applies one change, so each row differs from the ready state in only the
  // fields it names.
  auto with = [](auto change) {
    SStaInputs in = Healthy();
    change(in);
    return in;
  };
  // The rows show the order of precedence: link down (dark green), then not ready (red), then
  // invalid (orange), then stale (yellow), which hides every sys and wch bit. After that come sys
  // bit 13 with bit 8 (olive, ahead of bit 14), bit 14 with bit 8 (teal, ahead of bit 15), and bit
  // 15 alone (silver). Winch bits inside 0x1C turn it magenta only with the developer flag set;
  // 0xE3 lies outside them.
  const std::vector<Case> cases = {
      {"link down", SStaInputs{}, true, MakeColorRef(0, 85, 0)},
      {"not ready", with([](SStaInputs& i) { i.ready = false; }), false, MakeColorRef(255, 0, 0)},
      {"invalid", with([](SStaInputs& i) { i.valid = false; }), false, MakeColorRef(255, 128, 0)},
      {"stale", with([](SStaInputs& i) { i.stale = true; }), false, MakeColorRef(255, 255, 0)},
      {"stale beats bits", with([](SStaInputs& i) { i.stale = true; i.sys = 0xE100; i.wch = 0x1C; }),
       true, MakeColorRef(255, 255, 0)},
      {"bit 13 gated", with([](SStaInputs& i) { i.sys = 0x2100; }), false, MakeColorRef(128, 128, 0)},
      {"bit 13 without bit 8", with([](SStaInputs& i) { i.sys = 0x2000; }), false, MakeColorRef(0, 255, 0)},
      {"bit 14 gated", with([](SStaInputs& i) { i.sys = 0x4100; }), false, MakeColorRef(0, 128, 128)},
      {"bit 13 before 14", with([](SStaInputs& i) { i.sys = 0x6100; }), false, MakeColorRef(128, 128, 0)},
      {"bit 15", with([](SStaInputs& i) { i.sys = 0x8000; }), false, MakeColorRef(192, 192, 192)},
      {"bit 14 before 15", with([](SStaInputs& i) { i.sys = 0xC100; }), false, MakeColorRef(0, 128, 128)},
      {"winch bits, developer", with([](SStaInputs& i) { i.wch = 0x04; }), true, MakeColorRef(255, 0, 255)},
      {"winch bits, operator", with([](SStaInputs& i) { i.wch = 0x10; }), false, MakeColorRef(0, 255, 0)},
      {"other winch bits", with([](SStaInputs& i) { i.wch = 0xE3; }), true, MakeColorRef(0, 255, 0)},
      {"ready", Healthy(), false, MakeColorRef(0, 255, 0)},
  };
  // ColourFor is static, so the whole table needs no widget.
  for (const Case& c : cases) EXPECT_EQ(CStaGndUnit::ColourFor(c.in, c.developer), c.colour) << c.what;
}

TEST(StaGndUnit, RepaintsOnAConditionChangeOrWinchBitsOnAHealthyLink) {
  SStaSource source;
  CColorStrCtl label("制御装置", Qt::AlignCenter);
  // With the third argument true, winch bit 0x08 later shows magenta, which is what ColourFor
  // gives with the developer flag set.
  CStaGndUnit unit(source, &label, true);
  source.Push(Healthy());
  unit.Redraw();
  EXPECT_EQ(label.BkColor(), MakeColorRef(0, 255, 0));
  source.Push(source.current);
  EXPECT_FALSE(unit.UpdateIfChanged());

  SStaInputs next = source.current;
  next.wch = 0x08;
  source.Push(next);
  // On a healthy link, winch bits alone are a change worth repainting.
  EXPECT_TRUE(unit.UpdateIfChanged());
  EXPECT_EQ(label.BkColor(), MakeColorRef(255, 0, 255));
  source.Push(next);
  EXPECT_FALSE(unit.UpdateIfChanged());

  next.stale = true;  // a condition changes: yellow
  source.Push(next);
  EXPECT_TRUE(unit.UpdateIfChanged());
  EXPECT_EQ(label.BkColor(), MakeColorRef(255, 255, 0));
  next.wch = 0x00;  // winch bits change on a stale link: stays yellow, no repaint
  source.Push(next);
  EXPECT_FALSE(unit.UpdateIfChanged());
  EXPECT_EQ(label.BkColor(), MakeColorRef(255, 255, 0));

  next.linkUp = false;  // the unit is lost: the view calls Redraw
  source.Push(next);
  unit.Redraw();
  EXPECT_EQ(label.BkColor(), MakeColorRef(0, 85, 0));
}

// ---- speed -----------------------------------------------------------------

struct SpeedRig {
  // The clock starts at 10000 ms. Refresh advances it, then pushes a copy of the current inputs
  // with a new depth and motor speed.
  SStaSource source;
  CFakeClock clock{10000};
  CColorStrCtl speedText{"0 m/min", Qt::AlignRight};
  CColorStrCtl motorText{"8888 rpm", Qt::AlignRight};
  CStaSpeed speed;
  explicit SpeedRig(bool developer = false) : speed(source, clock, developer) {
    speed.Bind(&speedText, &motorText);
    // PlaceBar is given the layout rectangle, which is larger than the bar.
    speed.PlaceBar(QRect(397, 677, 241, 39));  // bar 237 x 35
    source.Push(Healthy());
  }
  void Refresh(std::int32_t depth, std::int16_t rpm, std::uint64_t afterMs) {
    clock.Advance(afterMs);
    SStaInputs next = source.current;
    next.depth = depth;
    next.motorRpm = rpm;
    source.Push(next);
  }
};

TEST(StaSpeed, BarTakesTheLayoutRectangleShrunkByTwo) {
  SpeedRig rig;
  // Two pixels come off each side: 397 + 2 = 399, 241 - 4 = 237 and 39 - 4 = 35.
  EXPECT_EQ(rig.speed.geometry(), QRect(399, 679, 237, 35));
  EXPECT_EQ(rig.speed.Bar().Width(), 237);
}

TEST(StaSpeed, TenMillimetresInHalfASecondIsHalfOfFullScale) {
  SpeedRig rig;
  // 40000 um/s x 60 / 1000 = 2400 mm/min for full scale.
  rig.speed.SetSpeedRange(40000, 80);  // 2400 mm/min
  EXPECT_EQ(rig.speed.FullScale(), 2400);
  rig.speed.Redraw();
  EXPECT_EQ(rig.speedText.Text(), "0.00 m/min");
  // 10000 um in 500 ms is 20000 um/s, which is 1200 mm/min or 1.20 m/min, half of the 2400 full
  // scale.
  rig.Refresh(10000, 0, 500);
  EXPECT_TRUE(rig.speed.SampleSpeed());
  EXPECT_EQ(rig.speedText.Text(), "1.20 m/min");
  EXPECT_EQ(rig.speed.Percent(), 50);
  // The bar table gives 236 x 50 / 100 = 118 pixels.
  EXPECT_EQ(rig.speed.BarWidth(), 236 * 50 / 100);
}

TEST(StaSpeed, SamplesEveryHalfSecondAgainstTheDepthTwoSamplesBack) {
  SpeedRig rig;
  rig.speed.SetSpeedRange(40000, 80);
  rig.speed.Redraw();
  // Only 499 ms have passed since Redraw, one short of the 500 ms spacing.
  rig.Refresh(5000, 0, 499);
  EXPECT_FALSE(rig.speed.SampleSpeed());  // too soon
  rig.Refresh(5000, 0, 1);
  EXPECT_TRUE(rig.speed.SampleSpeed());
  // 5 mm in 0.5 s is 10 mm/s, which is 600 mm/min.
  EXPECT_EQ(rig.speedText.Text(), "0.60 m/min");
  // The probe stops at 5000: one more sample of 0 (5000 differs from the
  // depth two samples back), then none.
  rig.Refresh(5000, 0, 500);
  EXPECT_TRUE(rig.speed.SampleSpeed());
  EXPECT_EQ(rig.speedText.Text(), "0.00 m/min");
  for (int i = 0; i < 4; ++i) {
    rig.Refresh(5000, 0, 500);
    EXPECT_FALSE(rig.speed.SampleSpeed());
  }
  EXPECT_EQ(rig.speedText.Text(), "0.00 m/min");
  // Raising and lowering look the same; the time counts from the last sample.
  rig.Refresh(0, 0, 500);
  EXPECT_TRUE(rig.speed.SampleSpeed());
  EXPECT_EQ(rig.speedText.Text(), "0.12 m/min");  // 5 mm in 2.5 s
  // Two samples back, the depth was 5000, so no sample is taken even though 500 ms have passed.
  rig.Refresh(5000, 0, 500);  // back to the depth two samples back: no sample
  EXPECT_FALSE(rig.speed.SampleSpeed());
  rig.Refresh(10000, 0, 500);
  EXPECT_TRUE(rig.speed.SampleSpeed());
  EXPECT_EQ(rig.speedText.Text(), "0.60 m/min");  // 10 mm in 1 s
}

TEST(StaSpeed, NegativeUnitSpeedAndDepthJumpsStayInRange) {
  SpeedRig rig;
  rig.speed.SetSpeedRange(40000, 80);
  rig.source.current.speed = -20000;  // lowering: a signed speed from the record
  rig.speed.Redraw();
  // The unit's speed of -20000 is taken as its magnitude: 1200 mm/min, 50 % and a 118-pixel bar.
  EXPECT_EQ(rig.speedText.Text(), "1.20 m/min");
  EXPECT_EQ(rig.speed.Percent(), 50);
  EXPECT_EQ(rig.speed.BarWidth(), 118);
  rig.source.current.speed = INT32_MIN;
  rig.speed.Redraw();
  // The magnitude of INT32_MIN is held at INT32_MAX, which is 128849018 mm/min, far past 99.99
  // m/min.
  EXPECT_EQ(rig.speedText.Text(), "**.** m/min");
  EXPECT_GE(rig.speed.Percent(), 1000);

  // A depth jump across the whole range within the minimum spacing.
  rig.source.current.depth = INT32_MIN;
  rig.speed.Redraw();
  // INT32_MIN to INT32_MAX within 500 ms saturates instead of wrapping, so the text overflows to
  // asterisks and the bar turns red.
  rig.Refresh(INT32_MAX, 0, 500);
  EXPECT_TRUE(rig.speed.SampleSpeed());
  EXPECT_EQ(rig.speedText.Text(), "**.** m/min");
  rig.speed.SetRunMode(true);
  rig.speed.PaintBar();
  EXPECT_EQ(rig.speed.BarText(), "*** %");
  EXPECT_EQ(Pixel(rig.speed.Bar(), 1, 1), QColor(255, 0, 0));
}

TEST(StaSpeed, RunModeBarColoursAndTexts) {
  struct Case {
    std::int32_t umPerS;  // full scale 100000 um/s = 6000 mm/min
    std::int32_t percent;
    QColor left;
    QColor right;
    const char* text;
  };
  const QColor grey(128, 128, 128), green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
  // Below 80 % the bar is green, from 80 % it is yellow, and from 100 % it is red to the far end;
  // the rest of the bar is grey, and from 1000 % the text turns to asterisks.
  for (const Case& c : {Case{0, 0, grey, grey, "0 %"},
                        Case{79000, 79, green, grey, "79 %"},
                        Case{80000, 80, yellow, grey, "80 %"},
                        Case{99999, 99, yellow, grey, "99 %"},
                        Case{100000, 100, red, red, "100 %"},
                        Case{999999, 999, red, red, "999 %"},
                        Case{1000000, 1000, red, red, "*** %"}}) {
    SpeedRig rig;
    rig.speed.SetSpeedRange(100000, 80);
    rig.speed.SetRunMode(true);
    rig.speed.ShowSpeed(c.umPerS);
    rig.speed.PaintBar();
    EXPECT_EQ(rig.speed.Percent(), c.percent) << c.umPerS;
    EXPECT_EQ(Pixel(rig.speed.Bar(), 0, 17), c.left) << c.umPerS;
    // Column 236 is the last of the 237-pixel bar.
    EXPECT_EQ(Pixel(rig.speed.Bar(), 236, 17), c.right) << c.umPerS;
    EXPECT_EQ(rig.speed.BarText(), c.text) << c.umPerS;
  }
}

TEST(StaSpeed, RunModeBarEndsAtTheTableLength) {
  SpeedRig rig;
  rig.speed.SetSpeedRange(100000, 80);
  rig.speed.SetRunMode(true);
  rig.speed.ShowSpeed(50000);  // 50 %: 236 * 50 / 100 = 118 pixels
  rig.speed.PaintBar();
  EXPECT_EQ(Pixel(rig.speed.Bar(), 117, 2), QColor(0, 255, 0));
  // The fill stops exactly at column 118: columns 0 to 117 are coloured.
  EXPECT_EQ(Pixel(rig.speed.Bar(), 118, 2), QColor(128, 128, 128));
}

TEST(StaSpeed, NoFullScaleKeepsTheBarGreyAtZero) {
  SpeedRig rig;
  // With a full scale of 0 the percentage is 0 and the bar stays grey, yet the text still shows
  // 50000 x 60 / 1000 = 3000 mm/min.
  rig.speed.SetSpeedRange(0, 80);
  rig.speed.SetRunMode(true);
  rig.speed.ShowSpeed(50000);
  rig.speed.PaintBar();
  EXPECT_EQ(rig.speed.Percent(), 0);
  EXPECT_EQ(rig.speed.BarText(), "0 %");
  EXPECT_EQ(Pixel(rig.speed.Bar(), 0, 17), QColor(128, 128, 128));
  EXPECT_EQ(rig.speedText.Text(), "3.00 m/min");
}

TEST(StaSpeed, IdleModeShowsTheMotorInAmber) {
  struct Case {
    std::int16_t rpm;
    std::int32_t percent;
    QColor right;
    const char* text;
  };
  const QColor grey(128, 128, 128), amber(255, 191, 0);
  // Without run mode the bar shows the motor percentage in amber; the far end turns amber only
  // from 100 %, and the text stays empty at 0 %.
  for (const Case& c : {Case{0, 0, grey, ""}, Case{5, 1, grey, "1 %"}, Case{-5, 0, grey, ""},
                        Case{550, 50, grey, "50 %"}, Case{-550, 50, grey, "50 %"},
                        Case{1100, 100, amber, "100 %"}, Case{2200, 200, amber, "200 %"}}) {
    SpeedRig rig;
    // 16 ms is well under the 500 ms spacing, so no speed sample is taken; only the motor speed
    // changes.
    rig.Refresh(0, c.rpm, 16);
    rig.speed.PaintBar();
    EXPECT_EQ(rig.speed.MotorPercent(), c.percent) << c.rpm;
    EXPECT_EQ(rig.speed.BarText(), c.text) << c.rpm;
    EXPECT_EQ(Pixel(rig.speed.Bar(), 236, 17), c.right) << c.rpm;
    // Even 1 % fills 236 x 1 / 100 = 2 pixels, so column 0 turns amber whenever the percentage is
    // above 0.
    EXPECT_EQ(Pixel(rig.speed.Bar(), 0, 17), c.percent > 0 ? amber : grey) << c.rpm;
  }
}

TEST(StaSpeed, UpdateIfChangedPaintsOnASampleOrAMotorChange) {
  // Developer mode is needed for the motor text to be written, as the next test shows.
  SpeedRig rig(true);
  rig.speed.SetSpeedRange(40000, 80);
  rig.speed.Redraw();
  rig.speed.ShowMotorSpeed(true);
  // ShowMotorSpeed writes the motor text at once.
  EXPECT_EQ(rig.motorText.Text(), "0 rpm");
  rig.Refresh(0, 0, 100);
  // Same motor speed and no sample: nothing to repaint.
  EXPECT_FALSE(rig.speed.UpdateIfChanged());
  rig.Refresh(0, -550, 100);
  EXPECT_TRUE(rig.speed.UpdateIfChanged());
  EXPECT_EQ(rig.motorText.Text(), "-550 rpm");
  EXPECT_EQ(rig.speed.BarText(), "50 %");
  rig.Refresh(0, -550, 100);
  EXPECT_FALSE(rig.speed.UpdateIfChanged());
  // 800 ms have passed since Redraw and the depth has moved, so this counts as a sample.
  rig.Refresh(3000, -550, 500);  // a sample
  EXPECT_TRUE(rig.speed.UpdateIfChanged());
}

TEST(StaSpeed, MotorTextOnlyInDeveloperMode) {
  SpeedRig rig(false);
  rig.Refresh(0, 321, 16);
  rig.speed.ShowMotorSpeed(true);
  rig.speed.UpdateIfChanged();
  EXPECT_EQ(rig.motorText.Text(), "8888 rpm");  // never written
}

// ---- battery ----------------------------------------------------------------

TEST(BattStatus, GaugeFillsFromTheRight) {
  struct Case {
    int percent;
    int redFrom;  // first coloured column
    QColor colour;
  };
  // Gauge columns 7..31.
  for (const Case& c : {Case{5, 31, QColor(255, 0, 0)}, Case{9, 30, QColor(255, 0, 0)},
                        Case{10, 30, QColor(255, 255, 0)}, Case{29, 25, QColor(255, 255, 0)},
                        Case{50, 20, QColor(0, 255, 0)}, Case{100, 7, QColor(0, 255, 0)}}) {
    CBattStatus battery;
    // The first field is 0 for running on battery and 1 for mains; the second is the charge in
    // percent, where 255 stands for unknown.
    battery.UpdatePower(PowerStatus{0, static_cast<std::uint8_t>(c.percent)});
    const CSoloCrtBitmap& g = battery.Gauge();
    ASSERT_EQ(g.Width(), 85);
    ASSERT_EQ(g.Height(), 18);
    // The fill reaches rows 3 and 14 as well as row 9, so it is full height. Charge below 10 is
    // red, 10 and 29 are yellow, and 50 and 100 are green.
    EXPECT_EQ(Pixel(g, c.redFrom, 9), c.colour) << c.percent;
    EXPECT_EQ(Pixel(g, 31, 3), c.colour) << c.percent;
    EXPECT_EQ(Pixel(g, 31, 14), c.colour) << c.percent;
    if (c.redFrom > 7) {
      // The column just left of the fill stays black.
      EXPECT_EQ(Pixel(g, c.redFrom - 1, 9), QColor(Qt::black)) << c.percent;
    }
  }
}

TEST(BattStatus, EmptyUnknownAndMains) {
  CBattStatus battery;
  battery.UpdatePower(PowerStatus{0, 0});  // empty: black, no fill
  EXPECT_EQ(Pixel(battery.Gauge(), 31, 9), QColor(Qt::black));
  // Columns 40 to 84 hold the text to the right of the gauge.
  const QImage emptyText = battery.Gauge().Image().copy(40, 0, 45, 18);

  battery.UpdatePower(PowerStatus{0, 255});  // unknown: grey, no text
  EXPECT_EQ(Pixel(battery.Gauge(), 20, 9), QColor(128, 128, 128));
  const QImage noText = battery.Gauge().Image().copy(40, 0, 45, 18);
  EXPECT_NE(noText, emptyText);
  // No white pixel is left in the text area, so no text was written there for an unknown charge.
  for (int x = 0; x < noText.width(); ++x)
    for (int y = 0; y < noText.height(); ++y)
      ASSERT_NE(noText.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;

  // An unknown mains state turns the gauge grey, as an unknown charge does.
  battery.UpdatePower(PowerStatus{255, 80});  // unknown mains state: grey with text
  EXPECT_EQ(Pixel(battery.Gauge(), 20, 9), QColor(128, 128, 128));

  CBattStatus blank;
  blank.UpdatePower(PowerStatus{1, 255});
  const QImage face = blank.Gauge().Image().copy(CBattStatus::kGaugeRect);
  battery.UpdatePower(PowerStatus{1, 80});  // mains: the "AC" face stays, the text is written
  // The face on mains is the same whatever the charge, while the text area still differs from the
  // one with an unknown charge.
  EXPECT_EQ(battery.Gauge().Image().copy(CBattStatus::kGaugeRect), face);
  EXPECT_NE(battery.Gauge().Image().copy(40, 0, 45, 18), blank.Gauge().Image().copy(40, 0, 45, 18));
}

TEST(BattStatus, SameStatusDoesNothingAndTheStripTurnsGreyOnSelect) {
  CBattStatus battery;
  battery.RenderGauge();
  // The strip pixel at (80, 2) starts clearly blue and turns mid grey after SelectBackground.
  const QColor blue = Pixel(battery.Gauge(), 80, 2);
  EXPECT_FALSE(battery.GreyStrip());
  battery.SelectBackground();
  EXPECT_TRUE(battery.GreyStrip());
  const QColor grey = Pixel(battery.Gauge(), 80, 2);
  EXPECT_NE(blue, grey);
  EXPECT_EQ(grey, QColor(128, 128, 128));
  EXPECT_GT(blue.blue(), blue.red() + 100);

  battery.UpdatePower(PowerStatus{0, 50});
  const QImage before = battery.Gauge().Image();
  battery.UpdatePower(PowerStatus{0, 50});
  // Pushing the same status again leaves the image untouched.
  EXPECT_EQ(battery.Gauge().Image(), before);
}

TEST(BattStatus, MainsToBatteryAndBack) {
  CBattStatus battery;
  battery.UpdatePower(PowerStatus{1, 50});
  const QImage mains = battery.Gauge().Image().copy(CBattStatus::kGaugeRect);
  EXPECT_NE(Pixel(battery.Gauge(), 31, 9), QColor(0, 255, 0));
  battery.UpdatePower(PowerStatus{0, 50});  // the plug is pulled: the charge shows
  EXPECT_EQ(Pixel(battery.Gauge(), 31, 9), QColor(0, 255, 0));
  // At 50 %, the fill starts at column 20, so column 19 is still black.
  EXPECT_EQ(Pixel(battery.Gauge(), 19, 9), QColor(Qt::black));
  battery.UpdatePower(PowerStatus{1, 50});
  // Going back to mains restores the identical face.
  EXPECT_EQ(battery.Gauge().Image().copy(CBattStatus::kGaugeRect), mains);
}

// ---- debug panel ------------------------------------------------------------

TEST(MiniDbgInfo, DeveloperModeOnlyAndAtMostEvery250Ms) {
  CFakeClock clock(5000);
  QWidget view;
  view.resize(1916, 1076);
  // Without developer mode, CreatePanel fails, RefreshPanel writes nothing and the panel stays
  // hidden.
  CMiniDbgInfo off(clock, false, &view);
  EXPECT_FALSE(off.CreatePanel(view.width()));
  off.RefreshPanel(0x1234, 0x56, 0x789A);
  EXPECT_TRUE(off.Text().isEmpty());
  EXPECT_FALSE(off.isVisibleTo(&view));

  CMiniDbgInfo panel(clock, true, &view);
  ASSERT_TRUE(panel.CreatePanel(view.width()));
  EXPECT_TRUE(panel.isVisibleTo(&view));
  EXPECT_EQ(panel.y(), 39);
  // The panel's right edge sits one pixel inside the view: 1916 - 1 = 1915.
  EXPECT_EQ(panel.x() + panel.width(), view.width() - 1);
  EXPECT_EQ(panel.TextRect().topLeft(), QPoint(2, 2));
  // The text rectangle keeps two pixels clear on each side: right() is width - 3, so two columns
  // lie beyond it.
  EXPECT_EQ(panel.TextRect().right() + 3, panel.width());
  panel.RefreshPanel(0x1234, 0x56, 0x789A);
  // Values print in upper-case hex: four digits for sys and msr, two for wch.
  EXPECT_EQ(panel.Text(), "sys:1234\nwch:56\nmsr:789A");
  clock.Advance(249);
  panel.RefreshPanel(0xABCD, 0x01, 0x0002);
  // After 249 ms the panel keeps the old text; one more millisecond reaches 250 and lets the
  // refresh through.
  EXPECT_EQ(panel.Text(), "sys:1234\nwch:56\nmsr:789A");
  clock.Advance(1);
  panel.RefreshPanel(0xABCD, 0x01, 0x0002);
  EXPECT_EQ(panel.Text(), "sys:ABCD\nwch:01\nmsr:0002");
  // Dark text on the face colour inside the sunken frame.
  const QImage& image = panel.Panel().Image();
  // Shadow at the top left and highlight at the bottom right draw the sunken frame.
  EXPECT_EQ(image.pixelColor(0, 0), ToQColor(CDataRectSub::Shadow()));
  EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), ToQColor(CDataRectSub::Highlight()));
  bool dark = false;
  for (int x = 2; x < image.width() - 2; ++x)
    for (int y = 2; y < image.height() - 2; ++y) dark = dark || image.pixelColor(x, y).lightness() < 80;
  EXPECT_TRUE(dark);
}

TEST(MiniDbgInfo, TheWidestWordsStayInsideTheFrame) {
  CFakeClock clock(5000);
  QWidget view;
  view.resize(1596, 896);
  CMiniDbgInfo panel(clock, true, &view);
  ASSERT_TRUE(panel.CreatePanel(view.width()));
  // The smaller view checks that the panel placement stays within the view's edges.
  EXPECT_TRUE(view.rect().contains(panel.geometry())) << "nothing of the panel off the view";
  // Eights in every digit place fill the text as far as it goes.
  panel.RefreshPanel(0x8888, 0x88, 0x8888);
  const QImage& image = panel.Panel().Image();
  const int w = image.width(), h = image.height();
  // The sunken frame is whole after the text is drawn: no digit ran over it.
  const QColor shadow = ToQColor(CDataRectSub::Shadow()), highlight = ToQColor(CDataRectSub::Highlight());
  // Shadow runs along the top row and the left column except their last pixels; highlight takes
  // the full bottom row and right column, corners included.
  for (int x = 0; x < w - 1; ++x) EXPECT_EQ(image.pixelColor(x, 0), shadow) << "top, x " << x;
  for (int y = 0; y < h - 1; ++y) EXPECT_EQ(image.pixelColor(0, y), shadow) << "left, y " << y;
  for (int x = 0; x < w; ++x) EXPECT_EQ(image.pixelColor(x, h - 1), highlight) << "bottom, x " << x;
  for (int y = 0; y < h; ++y) EXPECT_EQ(image.pixelColor(w - 1, y), highlight) << "right, y " << y;
  // And the text reaches its last column: the digits are all there, not cut.
  int rightmostDark = -1;
  for (int x = 0; x < w; ++x)
    for (int y = 1; y < h - 1; ++y)
      if (image.pixelColor(x, y).lightness() < 80) rightmostDark = std::max(rightmostDark, x);
  // The text reaches past the middle of the panel but never past the right edge of its rectangle.
  EXPECT_GT(rightmostDark, w / 2);
  EXPECT_LE(rightmostDark, panel.TextRect().right());
}

}  // namespace
