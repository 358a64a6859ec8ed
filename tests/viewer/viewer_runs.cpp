/*
 * Writes record files for the viewer's tests. Each file is a header built by CVorlHeader, followed
 * by fixed-size records: a four-byte big-endian depth tag, then three bytes for each pixel.
 * WriteViewerRun replaces the file and writes records 0 to lines - 1. AppendViewerRecords
 * continues it and needs the same run settings so that tags and pixels follow on. The pixels come
 * either from the simulated camera's wall or from a fixture pattern that encodes the record index.
 */
#include "viewer_runs.h"

#include <fstream>
#include <memory>
#include <vector>

#include "record/vorl_header.h"
#include "sim/sim_camera.h"

// The count length is truncated to hundredths of a millimetre before scaling. For example, 0.25 mm
// gives 25, and 25 × 1 count × 10 is 250 um a line.
int ViewerRunStepUm(const SViewerRun& run) {
  return static_cast<int>(run.countLengthMm * 100.0) * run.countsPerLine * 10;
}

// Undoes the fixture pattern, where blue holds the low byte of the index and green the next byte.
// Index 300 is drawn as blue 44 and green 1, and 44 + 256 gives 300 back.
int FixtureRecordOfRgb(std::uint32_t rgb) { return static_cast<int>((rgb & 0xFF) | (rgb & 0xFF00)); }

namespace {

void Record(const SViewerRun& run, int index, CSimCamera* camera, std::vector<std::uint8_t>& record) {
  // The tag counts hundredths of a millimetre: with 250 um lines the step is 25, so record 4 is
  // tagged 100.
  const int step001mm = ViewerRunStepUm(run) / 10;
  const std::uint32_t tag = static_cast<std::uint32_t>(index * step001mm);
  // Most significant byte first.
  record[0] = static_cast<std::uint8_t>(tag >> 24);
  record[1] = static_cast<std::uint8_t>(tag >> 16);
  record[2] = static_cast<std::uint8_t>(tag >> 8);
  record[3] = static_cast<std::uint8_t>(tag);
  std::uint8_t* pixels = record.data() + 4;
  if (camera != nullptr) {
    // Upward runs count depth down from the start depth; downward runs count it up.
    const double depthUm = run.startDepthM * 1e6 + (run.direction == 'U' ? -1 : 1) * double(index) * ViewerRunStepUm(run);
    const std::int64_t row = CSimCamera::WallRowAt(depthUm);
    // The camera is prepared for the wall row before that row is rendered.
    camera->Prepare(row);
    std::uint8_t line[CSimCamera::kLineSamples * 3];
    camera->RenderLine(row, line);
    // Integer decimation from the camera's samples down to run.pixels, keeping the first sample of
    // each group.
    const int every = CSimCamera::kLineSamples / run.pixels;
    for (int x = 0; x < run.pixels; ++x)
      for (int c = 0; c < 3; ++c) pixels[x * 3 + c] = line[x * every * 3 + c];
    return;
  }
  // Fixture pattern: red ramps across the line, so x = 360 of 720 gives 127.
  for (int x = 0; x < run.pixels; ++x) {
    pixels[x * 3 + 0] = static_cast<std::uint8_t>(index & 0xFF);        // blue
    pixels[x * 3 + 1] = static_cast<std::uint8_t>((index >> 8) & 0xFF); // green
    pixels[x * 3 + 2] = static_cast<std::uint8_t>(x * 255 / run.pixels);   // red
  }
}

bool WriteRecords(std::ofstream& out, const SViewerRun& run, int first, int count) {
  std::vector<std::uint8_t> record(4 + run.pixels * 3);
  // One record buffer and, for wall runs, one camera serve every record of this call.
  std::unique_ptr<CSimCamera> camera = run.wall ? std::make_unique<CSimCamera>() : nullptr;
  for (int i = first; i < first + count; ++i) {
    Record(run, i, camera.get(), record);
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  }
  // The stream's state reports any failed write.
  return static_cast<bool>(out);
}

}  // namespace

bool WriteViewerRun(const std::string& path, const SViewerRun& run) {
  CVorlHeader header;
  header.m_pixelsPerLine = run.pixels;
  header.m_countsPerLine = run.countsPerLine;
  header.m_countLengthMm = run.countLengthMm;
  header.m_direction = run.direction;
  header.m_modeLetter = run.mode;
  header.m_startDepthM = run.startDepthM;
  header.m_referenceAngle = run.referenceAngle;
  // A fixed time stamp keeps every file written the same.
  header.m_year = 2026;
  header.m_month = 12;
  header.m_day = 13;
  header.m_hour = 10;
  header.m_minute = 31;
  header.m_second = 7;
  (void)header.m_jobName.SetUtf8(run.job);
  (void)header.m_holeNumber.SetUtf8(run.hole);
  (void)header.m_operatorName.SetUtf8(run.operatorName);
  // Builds the raw header block from the fields set above; RawBlock is read only after this.
  header.Build();
  // Truncates, so an existing file is replaced.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(header.RawBlock().data()), header.RawBlock().size());
  return WriteRecords(out, run, 0, run.lines);
}

bool AppendViewerRecords(const std::string& path, const SViewerRun& run, int first, int count) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  return out && WriteRecords(out, run, first, count);
}
