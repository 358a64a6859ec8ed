#pragma once
// Record files for the viewer's tests, benchmark and screenshots, written with the program's own
// header writer. Fixture pixels carry their record index (blue + 256 x green), so a test can
// tell from a screen pixel which line it shows; wall pixels come from the simulated unit's wall.
#include <cstdint>
#include <string>

struct SViewerRun {
  int pixels = 720;
  int countsPerLine = 1;       // with 0.25 mm per count: 250 um per line
  double countLengthMm = 0.25;
  char direction = 'D';
  char mode = 'M';
  double startDepthM = 1.0;
  double referenceAngle = -90.0;
  int lines = 0;
  bool wall = false;           // the simulated wall instead of fixture pixels
  std::string job, hole, operatorName;
};

int ViewerRunStepUm(const SViewerRun& run);
// The record index a fixture pixel (red, green, blue as drawn on screen) carries.
int FixtureRecordOfRgb(std::uint32_t rgb);

bool WriteViewerRun(const std::string& path, const SViewerRun& run);
// Appends records first .. first + count - 1 (tags and pixels as WriteViewerRun makes them).
bool AppendViewerRecords(const std::string& path, const SViewerRun& run, int first, int count);
