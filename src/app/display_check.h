#pragma once
// The main frame's check of the display at creation: the logical size must be
// at least 1600 x 900; a very wide display gets a one-time recommendation.
// Pure functions over the measured figures, so every case can be tested.
#include <cstdint>
#include <span>
#include <string>

struct DisplayMetrics {
  int pixelWidth = 0;   // screen resolution in pixels
  int pixelHeight = 0;
  int dpi = 96;         // horizontal logical pixels per inch (96 = 100 %)
};

struct DisplayMode {
  int width = 0;
  int height = 0;
  bool defaultFixedOutput = true;  // only modes with the default output setting count
};

struct LogicalDisplay {
  int scale = 100;  // percent
  int width = 0;
  int height = 0;
};

enum class DisplayVerdict {
  LargeEnough,      // nothing to say
  TooSmall,         // OK box; the view then ends the program
  RecommendChange,  // Yes/No box; the answer decides "DispWid"
};

struct DisplayCheckResult {
  bool largeEnough = false;
  DisplayVerdict verdict = DisplayVerdict::LargeEnough;
  std::string text;  // the message, empty for LargeEnough
  LogicalDisplay logical;
};

LogicalDisplay LogicalDisplayOf(const DisplayMetrics& metrics);
std::string CurrentSizeText(const DisplayMetrics& metrics, const LogicalDisplay& logical);
// Names 1920 x 1080 when offered, else the landscape mode closest to it, else none.
std::string RecommendationText(std::span<const DisplayMode> modes);
// dispWid is the stored "DispWid" value (0 = the recommendation may be shown).
// `modes` are those the display offers; none known, the mode in use is the one offered.
DisplayCheckResult CheckDisplay(const DisplayMetrics& metrics, std::span<const DisplayMode> modes,
                                std::int32_t dispWid);
// The "DispWid" value to store after the Yes/No recommendation.
std::int32_t DispWidAfterAnswer(bool yes, const LogicalDisplay& logical);
