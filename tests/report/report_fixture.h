#pragma once
// Runs for the report tests: record files with header texts and a red marker band 2 mm high
// centred on every whole 10 cm of depth (so a page shows where the report put each depth), and
// snapshot JPEGs.
#include <cstdint>
#include <string>

struct SReportRun {
  int lines = 8000;            // 720 pixels, 250 um a line
  char direction = 'D';
  double startDepthM = 1.0;
  std::string job = "Route 12 bridge";
  std::string hole = "H-07";
  std::string operatorName = "Tanaka";
  int brokenTagAt = -1;        // this record gets a wrong depth tag
  int trailingBytes = 0;       // a partial record after the last one
};

// Marker lines: every line less than 1 mm from a whole multiple of 10 cm is pure red.
bool WriteReportRun(const std::string& path, const SReportRun& run);
// The depth of record i of `run`, µm.
std::int32_t RunRecordUm(const SReportRun& run, int record);
// A snapshot: a square JPEG of one colour (0xRRGGBB).
bool WriteSnapshot(const std::string& path, int size, unsigned rgb);
