/*
 * Writes record files for the tests. CVorlHeader builds the header and its raw block is written
 * first, followed by one record per line. Each record is a 4-byte big-endian tag and then pixels *
 * 3 bytes from FixturePixel. A sparse layout only extends the file to its full size, so every
 * record reads as zeros.
 */
#include "record_fixture.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "record/vorl_header.h"

// Blue and green hold the low and high byte of the record index, so indices up to 65535 can be
// read back. Red varies with x and with the seed.
void FixturePixel(const SRecordLayout& layout, int record, int x, uint8_t bgr[3]) {
  bgr[0] = static_cast<uint8_t>(record & 0xFF);
  bgr[1] = static_cast<uint8_t>((record >> 8) & 0xFF);
  bgr[2] = static_cast<uint8_t>((x * 3 + layout.seed * 50) & 0xFF);
}

// Reverses FixturePixel's first two bytes.
int FixtureRecordOf(const uint8_t* bgrRow) { return bgrRow[0] | (bgrRow[1] << 8); }

bool WriteRecordFile(const std::string& path, const SRecordLayout& layout) {
  CVorlHeader header;
  header.m_pixelsPerLine = layout.pixels;
  header.m_countsPerLine = layout.countsPerLine;
  header.m_countLengthMm = layout.countLengthMm;
  header.m_direction = layout.direction;
  header.m_startDepthM = layout.startDepthM;
  header.m_year = 2024;
  header.m_month = 5;
  header.m_day = 17;
  header.Build();

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(header.RawBlock().data()), header.RawBlock().size());
  const int recordSize = 4 + layout.pixels * 3;
  if (layout.sparse) {
    out.close();
    std::error_code ec;
    // The size is 512 header bytes plus one record per line.
    std::filesystem::resize_file(path, 512 + static_cast<uintmax_t>(recordSize) * layout.lines, ec);
    return !ec;
  }
  // The tag step is in hundredths of a millimetre. With 0.25 mm and one count per line, 25 * 1 =
  // 25, so record i is tagged 25 * i.
  const int32_t step = static_cast<int32_t>(layout.countLengthMm * 100.0) * layout.countsPerLine;
  std::vector<uint8_t> record(recordSize);
  for (int i = 0; i < layout.lines; ++i) {
    // The tag is stored big-endian, most significant byte first.
    const uint32_t tag = static_cast<uint32_t>(i * step);
    record[0] = static_cast<uint8_t>(tag >> 24);
    record[1] = static_cast<uint8_t>(tag >> 16);
    record[2] = static_cast<uint8_t>(tag >> 8);
    record[3] = static_cast<uint8_t>(tag);
    for (int x = 0; x < layout.pixels; ++x) FixturePixel(layout, i, x, &record[4 + x * 3]);
    out.write(reinterpret_cast<const char*>(record.data()), recordSize);
  }
  return static_cast<bool>(out);
}
