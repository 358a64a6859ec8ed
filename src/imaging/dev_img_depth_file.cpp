/*
 * Builds the single-line JSON text of the depth file from the run and its list of pictures.
 * Run-wide values from the record header and the run come first. Then comes a "pictures" array
 * whose items are separate JSON lines joined by commas, and after it the optional raw arrays and
 * the lost-record count. The filled and picks strings are inserted unchanged with AddRaw, so they
 * must already be JSON arrays.
 */
#include "imaging/dev_img_depth_file.h"

#include <cstdio>
#include <filesystem>

#include "record/json_line.h"
#include "record/record_json_keys.h"

namespace {
// A zero character means the header has no letter; it becomes an empty string rather than a NUL
// character in the JSON.
std::string Letter(char c) { return c == 0 ? std::string() : std::string(1, c); }
}  // namespace

std::string DevImgDepthFileText(const SDevImgRun& run, const std::vector<SDevImgPicture>& pictures,
                                const std::string& picksJson, const std::string& filledJson,
                                std::optional<std::int64_t> lostRecords) {
  namespace k = record_json;
  const CVorlHeader& h = run.header;
  // 48 bytes hold three full int values with their dashes or colons, so the text is never cut
  // short, even for out-of-range header fields.
  char date[48];
  char time[48];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", h.m_year, h.m_month, h.m_day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", h.m_hour, h.m_minute, h.m_second);

  CJsonLine line;
  line.Add("depth_file_version", std::int64_t{kDevImgDepthFileVersion});
  line.Add(k::kFile, run.recordName);
  line.Add(k::kDate, date);
  line.Add(k::kTime, time);
  line.Add(k::kJob, h.m_jobName.Utf8());
  line.Add(k::kHole, h.m_holeNumber.Utf8());
  line.Add(k::kOperator, h.m_operatorName.Utf8());
  line.Add(k::kDirection, Letter(h.m_direction));
  line.Add(k::kMode, Letter(h.m_modeLetter));
  line.Add(k::kPixelsPerLine, std::int64_t{run.pixelsPerLine});
  line.Add(k::kStep001mm, std::int64_t{run.step001mm});
  line.AddNumber(k::kHoleDiameterMm, h.m_holeDiameterMm);
  line.Add(k::kStartUm, std::int64_t{run.startUm});
  line.Add(k::kEndUm, std::int64_t{run.endUm});
  line.Add(k::kUpperUm, std::int64_t{run.upperUm});
  line.Add(k::kLowerUm, std::int64_t{run.lowerUm});
  line.Add(k::kWholeMmLines, std::int64_t{run.wholeMmLines});

  std::string list = "[";
  for (const SDevImgPicture& p : pictures) {
    CJsonLine item;
    item.Add("file", std::filesystem::path(p.path).filename().string());
    item.Add("width", std::int64_t{p.width});
    item.Add("height", std::int64_t{p.height});
    item.Add("first_line_row", std::int64_t{p.topMargin});
    // Row of the last image line: with a top margin of 40 and 1000 lines it is 40 + 1000 - 1 =
    // 1039.
    item.Add("last_line_row", std::int64_t{p.topMargin + p.lines - 1});
    item.Add("first_line_um", std::int64_t{p.firstUm});
    item.Add("last_line_um", std::int64_t{p.lastUm});
    item.Add("image_left", std::int64_t{p.leftMargin});
    item.Add("image_width", std::int64_t{run.pixelsPerLine});
    // stepUm is micrometres per line, so 250 gives 0.25 mm per row.
    item.AddNumber("mm_per_row", p.stepUm / 1000.0);
    // list holds only "[" until the first item is added, so only the second and later items get a
    // comma before them.
    if (list.size() > 1) list += ',';
    list += item.Text();
  }
  list += ']';
  line.AddRaw("pictures", list);
  if (!filledJson.empty()) line.AddRaw("filled_ranges", filledJson);
  if (lostRecords) line.Add("lost_records", *lostRecords);
  if (!picksJson.empty()) line.AddRaw("picks", picksJson);
  return line.Text() + "\n";
}
