#pragma once
// Everything the pages of a hole report show, gathered from the record file, its depth file and
// its snapshots before the first page is drawn.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/vorl_header.h"
#include "report/depth_file_fills.h"
#include "report/jpeg_frame_info.h"
#include "report/report_input.h"
#include "report/report_plan.h"

struct SReportSnapshot {
  std::string path;
  std::string name;
  std::int32_t depthUm = 0;
  SJpegFrameInfo info;
};

// One JPEG of the developed image: `lines` image lines from `firstLine` on, in column `column`.
struct SReportTile {
  std::string path;
  int column = 0;
  int firstLine = 0;
  int lines = 0;
  SJpegFrameInfo info;
};

struct SReportFacts {
  std::string recordName;  // without folder
  CVorlHeader header;
  int pixelsPerLine = 0;
  int stepUm = 0;
  int lines = 0;            // image lines (whole millimetres of the run)
  std::int32_t startUm = 0, endUm = 0, upperUm = 0, lowerUm = 0;
  SReportDepthFills fills;
  std::optional<int> picks;  // empty: the run was not picked
  std::vector<SReportPick> pickList;  // by depth
  std::vector<std::string> notices;  // what is wrong with the record file, for page 1
  CReportPlan plan;
  std::vector<SReportTile> tiles;          // in column order, top first
  std::vector<SReportSnapshot> snapshots;  // in depth order
};
