#pragma once
// Record files for the developed-image tests, written with the program's own header writer.
#include <cstdint>
#include <string>

struct SRecordLayout {
  int pixels = 720;
  int countsPerLine = 1;      // with 0.25 mm per count: 250 um per line
  double countLengthMm = 0.25;
  char direction = 'D';       // 'U' for a shallower run
  double startDepthM = 1.0;
  int lines = 0;
  int seed = 0;               // changes every pixel, to tell two files apart
  bool sparse = false;        // records left as a hole in the file (all zero), for huge files
};

// The pixel x of record i: blue and green carry the record index, red the pixel and seed.
void FixturePixel(const SRecordLayout& layout, int record, int x, uint8_t bgr[3]);
// The record index that a row written from FixturePixel carries.
int FixtureRecordOf(const uint8_t* bgrRow);

bool WriteRecordFile(const std::string& path, const SRecordLayout& layout);
