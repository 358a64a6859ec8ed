// What the operator sees, read back from the painted screen: the speed bar, the
// battery gauge, the pictures and the developer's panel, each sampled at its place
// (no reference image; the checks name the colour and where it must be).
#include <QImage>
#include <filesystem>
#include <fstream>

#include "app/ui_language.h"
#include "device/status_record.h"
#include "widgets/art.h"
#include "view_fixture.h"
#include "widgets/batt_status.h"
#include "widgets/color.h"
#include "widgets/mini_dbg_info.h"
#include "widgets/sta_speed.h"

using namespace view_ctl;

namespace {

// Fixture for checks on the painted view: each test grabs the view as an image and compares single
// pixels or counts of differing pixels against the colours the widgets declare.
class ViewLook : public ViewFixture {
 protected:
  // A PC on battery power at `percent`, where the frame reads its power supplies.
  void OnBattery(int percent) {
    // Lays out a power-supply folder under the fixture's folder: a battery entry with type,
    // present and capacity files, each value on its own line.
    const std::filesystem::path bat = std::filesystem::path(folder.Folder()) / "no-power" / "BAT0";
    std::filesystem::create_directories(bat);
    std::ofstream(bat / "type") << "Battery\n";
    std::ofstream(bat / "present") << "1\n";
    std::ofstream(bat / "capacity") << percent << "\n";
    // A mains entry beside the battery reporting online 0, so the supplies read as running on the
    // battery at `percent`.
    const std::filesystem::path ac = bat.parent_path() / "AC";
    std::filesystem::create_directories(ac);
    std::ofstream(ac / "type") << "Mains\n";
    std::ofstream(ac / "online") << "0\n";
  }
  // A font's size, whichever unit it was given in.
  static qreal Size(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }
  // Renders the whole view, children included, into one image, so a pixel can be sampled at any
  // screen position.
  QImage Shot() const { return view->grab().toImage(); }
  // A recording run's look with 3 records lost and 15,000 lines filled.
  static SMsrRunLook LossLook() {
    // Gives the label a file name, a lost count and a filled count at once; the expected texts are
    // "1234.vorlx -3 補完15000" in Japanese and "1234.vorlx -3 filled 15000" in English.
    SMsrRunLook look;
    look.phase = SMsrRunLook::Phase::Running;
    look.fileLabel = "1234.vorlx";
    look.fileLabelColour = SMsrRunLook::kLabelError;
    look.lostRecords = 3;
    look.filledLines = 15000;
    return look;
  }
  // How many of the pixels of `area` differ from `colour`.
  static int Differing(const QImage& shot, const QRect& area, QColor colour) {
    // QRect's right() and bottom() are inclusive, so QRect(x, y, 24, 24) visits all 576 pixels;
    // the count is a plain total with no threshold.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += shot.pixelColor(x, y) != colour ? 1 : 0;
    return n;
  }
};

TEST_F(ViewLook, TheSpeedBarIsGreyAtRestAndFillsAmberWithTheMotorSpeedWhileDriven) {
  ASSERT_TRUE(StartInitialised());
  // Both ends are sampled 3 pixels in from the bar's edges on its vertical centre, which keeps the
  // samples off the border.
  const QRect bar = kSpeedBar;
  QImage shot = Shot();
  const QColor grey = ToQColor(CStaSpeed::kGrey);
  const QColor amber = ToQColor(CStaSpeed::kAmber);
  EXPECT_EQ(shot.pixelColor(bar.left() + 3, bar.center().y()), grey) << "motor stopped";
  EXPECT_EQ(shot.pixelColor(bar.right() - 3, bar.center().y()), grey);

  Key(Qt::Key_Down);  // lower at 低速, 550 rpm: half of 1100
  // Three simulated seconds give the winch time to turn before the bar is read.
  TickMs(3000);
  // Checked before any pixel so that a winch that never moved fails here, not as a colour
  // mismatch.
  ASSERT_GT(status_record::MotorRpm(frame->Link().link.StatusBuffer()), 0) << "the simulated winch turns";
  shot = Shot();
  EXPECT_EQ(shot.pixelColor(bar.left() + 3, bar.center().y()), amber) << "filled from the left";
  // The right end stays grey because the driven speed is below full scale.
  EXPECT_EQ(shot.pixelColor(bar.right() - 3, bar.center().y()), grey) << "not full scale";
  EXPECT_FALSE(view->SpeedBar()->BarText().isEmpty()) << "the share is written on the bar";

  Key(Qt::Key_Space);
  // Space stops the motor; after another three seconds the bar must be empty again.
  TickMs(3000);
  shot = Shot();
  EXPECT_EQ(shot.pixelColor(bar.left() + 3, bar.center().y()), grey) << "empty again at rest";
}

TEST_F(ViewLook, TheBatteryGaugeShowsTheChargeAndTurnsGreyWhenTheUnitIsUp) {
  // Written before StartUp because the gauge reads the charge when it is placed.
  OnBattery(50);
  StartUp();
  Tick();
  CBattStatus* gauge = view->BatteryGauge();
  ASSERT_NE(gauge, nullptr);
  EXPECT_TRUE(gauge->isVisible());
  EXPECT_EQ(gauge->Power().batteryLifePercent, 50) << "read at placement";
  EXPECT_FALSE(gauge->GreyStrip()) << "blue until the unit's initialisation completes";
  const QPoint at = gauge->pos();
  // The gauge's bottom must stay above y = 38, inside the title band; the debug panel below starts
  // at 39.
  EXPECT_LT(at.y() + CBattStatus::kHeight, 38) << "on the title band";
  QImage shot = Shot();
  const QRect face = CBattStatus::kGaugeRect.translated(at);
  // At 50 % the right end shows green charge and the left end black, so the charge fills from the
  // right.
  EXPECT_EQ(shot.pixelColor(face.right() - 1, face.center().y()), QColor(0, 255, 0)) << "charge from the right";
  EXPECT_EQ(shot.pixelColor(face.left() + 1, face.center().y()), QColor(Qt::black)) << "spent half";
  // The strip colour at offset (82, 2) is kept so it can be compared once initialisation finishes.
  const QColor blueStrip = shot.pixelColor(at.x() + 82, at.y() + 2);

  // At most 300 ticks, so a unit that never finishes initialising fails the assertion below
  // instead of hanging.
  for (int i = 0; i < 300 && !view->UnitInitialised(); ++i) Tick();
  ASSERT_TRUE(view->UnitInitialised());
  EXPECT_TRUE(gauge->GreyStrip());
  shot = Shot();
  const QColor greyStrip = shot.pixelColor(at.x() + 82, at.y() + 2);
  EXPECT_NE(greyStrip, blueStrip);
  // Equal red and blue channels mean grey, which the earlier blue strip could not have.
  EXPECT_EQ(greyStrip.red(), greyStrip.blue()) << "grey, not blue";
}

TEST_F(ViewLook, PicturesAreDrawnAtTheirPlaces) {
  ASSERT_TRUE(StartInitialised());
  const QImage shot = Shot();
  const QColor form = view->palette().color(QPalette::Window);
  const QColor band = ToQColor(CKarvoView::kTitleIdle);
  // Logo on the band, run frame around the depth readout, rod at rest.
  EXPECT_GT(Differing(shot, QRect(kLogoX, kLogoY, 24, 24), band), 50) << "logo";
  EXPECT_GT(Differing(shot, QRect(kRunSpriteX, kRunSpriteY, 8, 61), form), 100) << "run frame, left edge";
  EXPECT_GT(Differing(shot, QRect(kRodStateX, kRodStateY, 32, 31), form), 100) << "rod state";
  // The momentary buttons take their pictures' sizes; the picture buttons are not blank faces.
  const struct { int id; QSize size; } momentary[] = {
      {kSnapshot, {78, 61}}, {kRaise, {94, 59}}, {kStop, {94, 59}}, {kLower, {94, 59}},
      {kLevelUp, {85, 42}},  {kLevelDown, {85, 42}},
  };
  // A button with a picture must differ from the form colour on more than half its pixels; for a
  // 94×59 button that is over 2773 of 5546.
  for (const auto& m : momentary) {
    QWidget* button = view->Control(m.id);
    EXPECT_EQ(button->size(), m.size) << m.id;
    EXPECT_GT(Differing(shot, button->geometry(), form), button->width() * button->height() / 2) << m.id;
  }
  for (int id : {kDepthEdit, kPreciseMove, kDepthZero}) {
    // Inset 4 pixels on each side to skip the button frame; the inner top-left pixel is taken as
    // the face colour, and more than 10 differing pixels mean a picture is drawn on it.
    const QRect inner = view->Control(id)->geometry().adjusted(4, 4, -4, -4);
    const QColor face = shot.pixelColor(inner.topLeft());
    EXPECT_GT(Differing(shot, inner, face), 10) << id << ": a picture on the face";
  }
}

TEST_F(ViewLook, TheRunFrameAroundTheDepthFollowsTheRun) {
  ASSERT_TRUE(StartInitialised());
  // The frame's left edge, beside the depth readout.
  const QRect edge(kRunSpriteX, kRunSpriteY + 20, 6, 20);
  // Compared later as whole QImages, so any change of a single pixel counts.
  const QImage idle = Shot().copy(edge);
  view->SetRunSprite(true);
  const QImage running = Shot().copy(edge);
  EXPECT_NE(running, idle) << "the run's look switches the frame";
  view->SetRunSprite(false);
  EXPECT_EQ(Shot().copy(edge), idle);
  run->armed = true;  // an armed run shows it running whatever the look says
  // Only the refresh repaints from the armed flag; setting the flag alone does not change the
  // frame.
  view->RefreshRunLook();
  EXPECT_EQ(Shot().copy(edge), running);
}

TEST_F(ViewLook, TheDebugPanelShowsTheRawWordsInDeveloperModeOnly) {
  ASSERT_TRUE(StartInitialised());
  EXPECT_FALSE(view->DebugPanel()->isVisible());
  view->SetServiceModes(1, 0);
  // The panel appears only after ticks have passed, so 600 ms go by before it is checked.
  TickMs(600);
  CMiniDbgInfo* panel = view->DebugPanel();
  ASSERT_TRUE(panel->isVisible());
  // Its right edge ends one pixel inside the view's width.
  EXPECT_EQ(panel->x() + panel->width(), view->width() - 1) << "at the right edge";
  EXPECT_EQ(panel->y(), 39) << "below the title band";
  // The text opens with a "sys:" line and carries a "wch:" line further down.
  EXPECT_TRUE(panel->Text().startsWith("sys:")) << panel->Text().toStdString();
  EXPECT_TRUE(panel->Text().contains("\nwch:"));
  EXPECT_TRUE(view->Control(kMotorSpeed)->isVisible());
}

TEST_F(ViewLook, TheFileNameLabelShowsOnlyWithAName) {
  ASSERT_TRUE(StartInitialised());
  EXPECT_FALSE(view->Control(kFileName)->isVisible()) << "no empty white box on the band";
  // The colour is a 0xRRGGBB integer; it is sampled 2 pixels inside the label's corner, clear of
  // the border.
  view->SetFileNameLabel(QStringLiteral("003.vorlx"), 0x00FFFF);
  EXPECT_TRUE(view->Control(kFileName)->isVisible());
  EXPECT_EQ(view->ControlText(kFileName), "003.vorlx");
  const QImage shot = Shot();
  EXPECT_EQ(shot.pixelColor(view->Control(kFileName)->geometry().topLeft() + QPoint(2, 2)), ToQColor(0x00FFFF));
  // An empty name hides the label again, whatever colour is passed.
  view->SetFileNameLabel(QString(), 0xFFFFFF);
  EXPECT_FALSE(view->Control(kFileName)->isVisible());
}

// Filled lines show beside the lost ones on the red label, during the run and after it, also
// for a viewing run, which has no file name; the count fits the label.
TEST_F(ViewLook, TheFileNameLabelCountsLostRecordsAndFilledLines) {
  ASSERT_TRUE(StartInitialised());
  SMsrRunLook look = LossLook();
  view->ApplyRunLook(look);
  QWidget* label = view->Control(kFileName);
  // Format is the name, then a minus sign before the lost count, then 補完 before the filled count,
  // separated by spaces.
  EXPECT_EQ(view->ControlText(kFileName), "1234.vorlx -3 補完15000");
  // The text must fit with a 4-pixel margin, so a long count shrinks the font or widens the label.
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(view->ControlText(kFileName)), label->width() - 4);
  EXPECT_EQ(Shot().pixelColor(label->geometry().topLeft() + QPoint(2, 2)), ToQColor(SMsrRunLook::kLabelError));
  // The right edge stays at the label's home rect, so a longer text grows the label leftward.
  EXPECT_EQ(label->geometry().right(), kFileNameRect.right()) << "grown to the left";

  look.fileLabel = "003.vorlx";
  look.lostRecords = 0;
  look.filledLines = 0;
  view->ApplyRunLook(look);
  EXPECT_EQ(view->ControlText(kFileName), "003.vorlx");
  // With both counts at zero, the label returns to exactly its home rect.
  EXPECT_EQ(label->geometry(), kFileNameRect) << "back to its own place";

  look.fileLabel.clear();
  look.filledLines = 4;
  view->ApplyRunLook(look);
  EXPECT_TRUE(label->isVisible());
  // A viewing run has no name, yet a nonzero filled count alone keeps the label shown.
  EXPECT_EQ(view->ControlText(kFileName), "補完4");
}

// The screen in English: installed before the fixture makes the view, taken back after.
struct SEnglish {
  SEnglish() {
    QString error;
    // Records whether the switch succeeded; the error text is dropped, and English() exposes the
    // result.
    installed = InstallUiLanguage(QStringLiteral("en"), error);
  }
  ~SEnglish() {
    QString error;
    // Restores Japanese unconditionally, even if the English install failed.
    InstallUiLanguage(QStringLiteral("ja"), error);
  }
  bool installed = false;
};

// Bases are built in declaration order, so SEnglish installs the language before ViewLook's
// fixture makes the view, and is destroyed after it.
class ViewLookEnglish : private SEnglish, public ViewLook {
 protected:
  bool English() const { return installed; }
};

TEST_F(ViewLook, EveryButtonTextFitsItsButton) {
  ASSERT_TRUE(StartInitialised());
  for (int id : {kSpeedHigh, kSpeedLow, kSpeedFine, kSpeedMeasure, kSetup, kViewRun, kRecordRun, kExit}) {
    auto* button = qobject_cast<QAbstractButton*>(view->Control(id));
    // Each text must fit with 6 pixels to spare, and in Japanese every button keeps the font size
    // of the speed group.
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 6) << id;
    EXPECT_DOUBLE_EQ(Size(button->font()), Size(view->Control(kSpeedGroup)->font()))
        << id << ": the screen's own texts keep their size";
  }
}

TEST_F(ViewLookEnglish, LongerWordsGetASmallerFontInsteadOfLosingTheirEnds) {
  ASSERT_TRUE(English());
  ASSERT_TRUE(StartInitialised());
  // Confirms that the English texts reached the controls before any sizes are measured.
  EXPECT_EQ(view->ControlText(kSpeedMeasure), "Measure");
  const qreal screenSize = Size(view->Control(kSpeedGroup)->font());
  for (int id : {kSpeedHigh, kSpeedLow, kSpeedFine, kSpeedMeasure, kSetup, kViewRun, kRecordRun, kExit}) {
    auto* button = qobject_cast<QAbstractButton*>(view->Control(id));
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 6)
        << button->text().toStdString();
    // No button grows its font; a button may only shrink, as "Measure" must, to fit.
    EXPECT_LE(Size(button->font()), screenSize);
  }
  EXPECT_LT(Size(view->Control(kSpeedMeasure)->font()), screenSize) << "Measure is wider than 計測";
  // The pictures' built-in words follow the same language switch.
  EXPECT_EQ(ArtLanguage(), "en") << "the button pictures' words too";
}

TEST_F(ViewLookEnglish, TheFilledLinesOnTheLabelInEnglishFit) {
  ASSERT_TRUE(English());
  ASSERT_TRUE(StartInitialised());
  view->ApplyRunLook(LossLook());
  QWidget* label = view->Control(kFileName);
  // In English, the filled count is labelled "filled" instead of 補完 and must still fit within the
  // 4-pixel margin.
  EXPECT_EQ(view->ControlText(kFileName), "1234.vorlx -3 filled 15000");
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(view->ControlText(kFileName)), label->width() - 4);
}

}  // namespace
