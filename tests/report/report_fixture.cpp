/*
 * Builds the input files for the report tests. RunRecordUm gives each record's depth from the
 * run's start depth and direction. WriteReportRun uses it to pick the red marker lines while it
 * writes a header block, fixed-size records and any trailing bytes. WriteSnapshot fills a square
 * of one colour and writes it as a JPEG through Begin, WriteRows and Finish, in that order.
 */
#include "report_fixture.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "imaging/dib_bmp_file_jpeg.h"
#include "record/vorl_header.h"

// The start is rounded to whole µm, then 250 µm is added per record, or subtracted for 'U'. For
// example, start 1.0 m and record 4 gives 1,001,000 µm going down and 999,000 going up.
std::int32_t RunRecordUm(const SReportRun& run, int record) {
  const std::int32_t start = static_cast<std::int32_t>(std::lround(run.startDepthM * 1e6));
  return start + (run.direction == 'U' ? -1 : 1) * record * 250;
}

bool WriteReportRun(const std::string& path, const SReportRun& run) {
  CVorlHeader header;
  header.m_pixelsPerLine = 720;
  header.m_countsPerLine = 1;
  header.m_countLengthMm = 0.25;
  header.m_direction = run.direction;
  header.m_startDepthM = run.startDepthM;
  header.m_year = 2024;
  header.m_month = 5;
  header.m_day = 17;
  header.m_hour = 10;
  header.m_minute = 31;
  header.m_second = 7;
  // If SetUtf8 refuses any text, the function returns before the file is opened, so nothing is
  // written.
  if (!header.m_jobName.SetUtf8(run.job) || !header.m_holeNumber.SetUtf8(run.hole) ||
      !header.m_operatorName.SetUtf8(run.operatorName))
    return false;
  header.Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.RawBlock().data()), header.RawBlock().size());
  std::vector<std::uint8_t> record(4 + 720 * 3);
  for (int i = 0; i < run.lines; ++i) {
    const std::uint32_t tag = static_cast<std::uint32_t>(i == run.brokenTagAt ? 7 : i * 25);
    record[0] = static_cast<std::uint8_t>(tag >> 24);
    record[1] = static_cast<std::uint8_t>(tag >> 16);
    record[2] = static_cast<std::uint8_t>(tag >> 8);
    record[3] = static_cast<std::uint8_t>(tag);
    // The double modulo keeps the offset in 0..99999 even for negative depths. For example,
    // 1,000,750 µm gives 750 and 1,099,000 gives 99,000; both are marker lines, so each whole 10
    // cm gets 8 lines.
    const std::int32_t offset = ((RunRecordUm(run, i) % 100000) + 100000) % 100000;
    const bool marker = offset < 1000 || offset >= 99000;
    for (int x = 0; x < 720; ++x) {
      std::uint8_t* p = &record[4 + x * 3];
      const std::uint8_t grey = static_cast<std::uint8_t>(90 + (x / 40) % 2 * 40);  // blue-green-red
      p[0] = marker ? 0 : grey;
      p[1] = marker ? 0 : grey;
      p[2] = marker ? 255 : grey;
    }
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  }
  out.write(std::string(static_cast<std::size_t>(run.trailingBytes), '\x11').data(), run.trailingBytes);
  return static_cast<bool>(out);
}

bool WriteSnapshot(const std::string& path, int size, unsigned rgb) {
  // Bytes go blue, green, red, low byte first, so 0x00C000 gives 0, 0xC0, 0 for each pixel.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(size) * size * 3);
  for (std::size_t i = 0; i < rows.size(); i += 3) {
    rows[i] = static_cast<std::uint8_t>(rgb);
    rows[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    rows[i + 2] = static_cast<std::uint8_t>(rgb >> 16);
  }
  RDIBmpFileJpeg jpeg;
  return jpeg.Begin(size, size, path.c_str()) && jpeg.WriteRows(rows.data(), size * 3, size) && jpeg.Finish();
}
