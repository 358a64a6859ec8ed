#include "vorl_test_files.h"

#include <cstring>
#include <fstream>

namespace vorltest {

void Put(Block& block, std::size_t offset, std::string_view text) {
  std::memcpy(block.data() + offset, text.data(), text.size());
}

void PutByte(Block& block, std::size_t offset, std::uint8_t value) { block[offset] = value; }

Block Header600() {
  Block b(512, 0);
  Put(b, 0, "24/05/17");
  Put(b, 8, "13:45:09");
  Put(b, 16, "          ");
  Put(b, 26, "        ");
  Put(b, 34, "+");
  Put(b, 37, ".");
  Put(b, 39, "0000.000");
  Put(b, 47, "002");
  Put(b, 50, "A");
  Put(b, 51, "0.25");
  Put(b, 55, "DM");
  Put(b, 67, "R");
  Put(b, 71, "000");
  Put(b, 74, "-90");
  Put(b, 77, "000");
  Put(b, 87, "+0001.000");
  Put(b, 105, "00");
  Put(b, 107, "3");
  Put(b, 108, "0360");
  Put(b, 112, "BGR");
  Put(b, 115, "+00.0");
  Put(b, 120, "+00.0");
  Put(b, 128, "BHC-600 ");
  Put(b, 150, "066.00");
  Put(b, 213, "2024/05/17");
  Put(b, 223, "000.0");
  Put(b, 228, "-90.0");
  Put(b, 260, "V6.00");
  return b;
}

Block LegacyHeader(char formatLetter) {
  Block b(512, 0);
  Put(b, 0, "24/05/17");
  Put(b, 8, "13:45:09");
  Put(b, 16, "JOB1      ");
  Put(b, 26, "H7      ");
  // Rotation angle "+12.5" with its digits stored as values 0..9.
  PutByte(b, 34, '+');
  PutByte(b, 35, 1);
  PutByte(b, 36, 2);
  PutByte(b, 37, '.');
  PutByte(b, 38, 5);
  Put(b, 39, "12.50000");  // the legacy layout has its point at byte 41
  Put(b, 47, "002");
  PutByte(b, 50, static_cast<std::uint8_t>(formatLetter));
  Put(b, 51, "0.25");
  Put(b, 55, "UG");  // ignored below version 400: read as 'D', 'M'
  Put(b, 68, " 45");
  return b;
}

void PutTag(Block& data, std::size_t offset, std::int32_t tag) {
  const auto value = static_cast<std::uint32_t>(tag);
  data[offset] = static_cast<std::uint8_t>(value >> 24);
  data[offset + 1] = static_cast<std::uint8_t>(value >> 16);
  data[offset + 2] = static_cast<std::uint8_t>(value >> 8);
  data[offset + 3] = static_cast<std::uint8_t>(value);
}

Block Records(int records, int recordSize, std::int32_t step) {
  Block data(static_cast<std::size_t>(records) * recordSize, 0);
  for (int i = 0; i < records; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * recordSize;
    PutTag(data, at, i * step);
    std::memset(data.data() + at + 4, i & 0xFF, recordSize - 4);
  }
  return data;
}

bool WriteFile(const std::filesystem::path& path, const Block& header, const Block& data,
               std::size_t extraBytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  const std::string extra(extraBytes, '\x5A');
  out.write(extra.data(), static_cast<std::streamsize>(extra.size()));
  out.close();
  return !out.fail();
}

}  // namespace vorltest
