#pragma once
// The filled ranges a run's depth file (NNN.json beside NNN.vorlx) names: lines the run had to
// fill with a copy because the unit's ring overran. The key is optional; older depth files and
// runs without fills have none, and readers ignore keys they do not know.
#include <QString>
#include <cstdint>
#include <vector>

struct SFilledRange {
  std::int64_t firstUm = 0;
  std::int64_t lastUm = 0;
  int count = 0;
};

struct SViewerDepthFills {
  bool depthFile = false;  // the depth file exists and reads as JSON
  bool listed = false;     // it names filled ranges (possibly none)
  std::vector<SFilledRange> ranges;
  int lines = 0;           // filled lines in all
  QString error;           // why an existing depth file could not be read
};

SViewerDepthFills ReadDepthFileFills(const QString& recordPath);
// The same from the file's text, for tests.
SViewerDepthFills ParseDepthFileFills(const QByteArray& json);
