#pragma once
// The frame header of a JPEG file: what a PDF needs to embed the file unchanged.
#include <string>

struct SJpegFrameInfo {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 colour (4, CMYK, is refused)
};

// Reads the markers up to the first start-of-frame. False (with `reason`) when the file cannot
// be read, is not a JPEG, or has a frame a PDF reader cannot show as it is.
[[nodiscard]] bool ReadJpegFrameInfo(const std::string& path, SJpegFrameInfo* info, std::string* reason);
