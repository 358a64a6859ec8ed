#pragma once
// Test helper: decodes a JPEG file with libjpeg into 8-bit RGB, top row first.
#include <cstdint>
#include <string>
#include <vector>

struct DecodedJpeg {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * 3 bytes per row, no padding
  // What the file says about itself.
  bool jfif = false;
  int jfifMajor = 0, jfifMinor = 0, densityUnit = -1, xDensity = 0, yDensity = 0;
  bool progressive = false;
  int lumaH = 0, lumaV = 0;
  bool allQuantisersOne = false;

  const std::uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// fancyUpsampling false replicates chroma instead of interpolating it, so blocks of one colour
// decode without bleeding into their neighbours.
DecodedJpeg DecodeJpegFile(const std::string& path, bool fancyUpsampling = true);
