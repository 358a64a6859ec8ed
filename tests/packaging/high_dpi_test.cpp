// The program on a high-dpi screen (offscreen platform, logical dpi above the
// base 96): the layout stays in logical pixels, fractional factors are kept,
// fonts are not shrunk a second time, pictures are drawn at device resolution.
// KARVO_EXPECT_DPR names the factor the screen given in QT_QPA_PLATFORM has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "app/program_setup.h"
#include "widgets/font_store.h"

namespace {

double ExpectedRatio() { return qEnvironmentVariable("KARVO_EXPECT_DPR").toDouble(); }

TEST(HighDpi, ScreenKeepsItsFactorAndLogicalSize) {
  ASSERT_GT(ExpectedRatio(), 1.0) << "run through ctest, which names the screen's factor";
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), ExpectedRatio()) << "factor rounded";
  // Every screen of this test is 1600 x 900 logical pixels, the display check's least.
  EXPECT_EQ(screen->geometry().size(), QSize(1600, 900));
  EXPECT_DOUBLE_EQ(screen->logicalDotsPerInchX(), 96.0);
}

TEST(HighDpi, FontsAreSizedOnceInLogicalPixels) {
  EXPECT_EQ(ScaledPointSize(90), 90);
  EXPECT_EQ(ScaledPointSize(120), 120);
  CFontStore store;
  QWidget widget;
  const QFont* font = CFontStore::GetFont(&widget, 90, QStringLiteral("MS UI Gothic"), false);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->pixelSize(), 12);  // 9 pt at 96 dpi, whatever the factor
}

TEST(HighDpi, WidgetsLayOutLogicallyAndPaintAtDeviceResolution) {
  QWidget widget;
  widget.setGeometry(10, 20, 100, 50);
  EXPECT_EQ(widget.size(), QSize(100, 50));
  const QPixmap shot = widget.grab();
  EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), ExpectedRatio());
  EXPECT_EQ(shot.size(), QSize(qRound(100 * ExpectedRatio()), qRound(50 * ExpectedRatio())));
}

}  // namespace

int main(int argc, char** argv) {
  SetHighDpiPolicy();
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
