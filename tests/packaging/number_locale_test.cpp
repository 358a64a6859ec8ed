// Runs under a German session locale (set by main before Qt starts), where the
// decimal separator is a comma: after the program's start-up the numbers in
// names, displays and entries still use a decimal point.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleValidator>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/program_setup.h"
#include "imaging/vw_capture.h"
#include "platform/numeric_text.h"
#include "record/field_text.h"
#include "screen/capture_snapshot.h"

namespace {

char g_sessionDecimalPoint = 0;

std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST(NumberLocale, SessionIsGermanSoTheChecksMeanSomething) {
  EXPECT_EQ(g_sessionDecimalPoint, ',')
      << "the C library did not take de_DE.UTF-8 (is locales-all installed?)";
  EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
}

TEST(NumberLocale, NamesAndDisplaysWriteADecimalPoint) {
  // "%.3f" as in snapshot names and depth displays
  EXPECT_EQ(Printf("%.3f", 12.5), "12.500");
  EXPECT_EQ(Printf("%+08.2f", -3.25), "-0003.25");
  EXPECT_EQ(std::to_string(1.5), "1.500000");
  EXPECT_EQ(QLocale().toString(1234.5, 'f', 3), QStringLiteral("1234.500"));
  EXPECT_EQ(fieldtext::FormatFixed(12.5, 8, 3, false, false), "  12.500");
  std::ostringstream stream;
  stream << 0.25;
  EXPECT_EQ(stream.str(), "0.25");
}

TEST(NumberLocale, NumberEntryReadsADecimalPointOnly) {
  EXPECT_DOUBLE_EQ(std::strtod("2.75", nullptr), 2.75);
  EXPECT_DOUBLE_EQ(std::atof("2,75"), 2.0) << "a comma ends the number";
  EXPECT_DOUBLE_EQ(fieldtext::ParseDecimal("2.75"), 2.75);
  bool ok = false;
  EXPECT_DOUBLE_EQ(QLocale().toDouble(QStringLiteral("2.75"), &ok), 2.75);
  EXPECT_TRUE(ok);
  QLocale().toDouble(QStringLiteral("2,75"), &ok);
  EXPECT_FALSE(ok);
  QDoubleValidator validator(0.0, 100.0, 3);
  QString text = QStringLiteral("2.75");
  int position = 0;
  EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable);
  text = QStringLiteral("2,75");
  EXPECT_NE(validator.validate(text, position), QValidator::Acceptable);
}

TEST(NumberLocale, SnapshotNamesCarryTheDepthWithAPoint) {
  CVwCapture ring;
  CCaptureSnapshot snapshot(ring, [](const std::string&, bool) {},
                            [] { return SLocalTime{2026, 12, 13, 9, 5, 7}; });
  EXPECT_EQ(snapshot.BaseName(-1.25), "20261213-090507_-1.250");
  snapshot.StartRun(7);
  EXPECT_EQ(snapshot.BaseName(2.4), "007_2.400");
}

TEST(NumberLocale, DepthEntryAndNumericFieldsTakeAPointAndRefuseAComma) {
  // The depth entry reads its text with QString::toDouble, the numeric fields with ParseDblText.
  bool ok = false;
  EXPECT_DOUBLE_EQ(QStringLiteral("2.400").toDouble(&ok), 2.4);
  EXPECT_TRUE(ok);
  QStringLiteral("2,400").toDouble(&ok);
  EXPECT_FALSE(ok);
  const SNumText<double> point = ParseDblText("2.400", true, -2.4, 2.4);
  EXPECT_EQ(point.error, kNumTextValid);
  EXPECT_DOUBLE_EQ(point.value, 2.4);
  EXPECT_NE(ParseDblText("2,400", true, -2.4, 2.4).error, kNumTextValid);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const char* name : {"LANG", "LC_ALL"}) qputenv(name, "de_DE.UTF-8");
  // As the program starts: QApplication takes the session's locale, then numbers return to C.
  QApplication app(argc, argv);
  g_sessionDecimalPoint = *std::localeconv()->decimal_point;
  KeepCNumbers();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
