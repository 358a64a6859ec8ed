// Test entry point for tests that need a QApplication (offscreen platform).
#include <gmock/gmock.h>

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
  // Test discovery and a binary started by hand run without the test environment: never reach
  // for a real display, and give the same 1920 x 1080 screen, so the frame's display check
  // passes instead of waiting in a message box.
  // A plain "offscreen" (set by hand or by a CI) gets the same screen too; its default one is too small.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") qputenv("QT_QPA_PLATFORM", KARVO_TEST_SCREEN);
  // Settings and folders of tests never touch the user's own.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
