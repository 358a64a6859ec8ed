/*
 * Tests ReadPowerStatus against a fake supply tree built in a temporary folder, with one subfolder
 * per supply holding one-line files. The expectations are that a mains supply reporting online
 * sets acLineStatus, that capacity is averaged over the batteries that are present and report one,
 * that a capacity out of range is clamped, and that a tree with nothing readable, or no tree at
 * all, gives the unknown status.
 */
#include "platform/power_status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

// Every file gets its text followed by a newline, so the reader has to accept a trailing newline
// on each value.
void Supply(const std::filesystem::path& root, const char* name,
            std::initializer_list<std::pair<const char*, const char*>> files) {
  std::filesystem::create_directories(root / name);
  for (const auto& [file, text] : files) std::ofstream(root / name / file) << text << "\n";
}

TEST(PowerStatus, LaptopOnMainsWithTwoBatteries) {
  CTempDir dir;
  const std::filesystem::path root = dir.Path();
  Supply(root, "AC", {{"type", "Mains"}, {"online", "1"}});
  Supply(root, "BAT0", {{"type", "Battery"}, {"capacity", "80"}});
  Supply(root, "BAT1", {{"type", "Battery"}, {"capacity", "40"}});
  Supply(root, "BAT2", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}});
  // A device-scope battery with no capacity file, such as a mouse, adds nothing to the average.
  Supply(root, "hid-mouse", {{"type", "Battery"}, {"scope", "Device"}});  // no capacity: ignored
  const PowerStatus status = ReadPowerStatus(root.string());
  EXPECT_EQ(status.acLineStatus, 1);
  // BAT2 reports present 0 and hid-mouse has no capacity, so only BAT0 and BAT1 count: (80 + 40) /
  // 2 = 60.
  EXPECT_EQ(status.batteryLifePercent, 60);
}

TEST(PowerStatus, OnBatteryWithAnOutOfRangeCapacity) {
  CTempDir dir;
  Supply(dir.Path(), "ADP1", {{"type", "Mains"}, {"online", "0"}});
  Supply(dir.Path(), "BAT0", {{"type", "Battery"}, {"capacity", "140"}});
  const PowerStatus status = ReadPowerStatus(dir.Path().string());
  EXPECT_EQ(status.acLineStatus, 0);
  // A capacity of 140 is brought down to 100, not thrown away.
  EXPECT_EQ(status.batteryLifePercent, 100);
}

TEST(PowerStatus, UnknownWhereNothingCanBeRead) {
  CTempDir dir;
  Supply(dir.Path(), "BAT0", {{"type", "Battery"}, {"capacity", "garbage"}});
  Supply(dir.Path(), "AC", {{"type", "Mains"}});
  // A capacity that is not a number and a mains supply without an online file both leave their
  // fields unknown.
  EXPECT_EQ(ReadPowerStatus(dir.Path().string()), PowerStatus{});
  // A root folder that does not exist gives both fields as 255.
  EXPECT_EQ(ReadPowerStatus((dir.Path() / "missing").string()), (PowerStatus{255, 255}));
}

}  // namespace
