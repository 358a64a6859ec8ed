#pragma once
// Record files for tests, laid out by hand from the format description
// (not with CVorlHeader::Build), so that reader and writer are checked
// against the layout rather than against each other.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorltest {

using Block = std::vector<std::uint8_t>;

// Puts `text` at `offset` (no terminator).
void Put(Block& block, std::size_t offset, std::string_view text);
void PutByte(Block& block, std::size_t offset, std::uint8_t value);

// A format-600 header as the family's writers lay it out: 360 pixels, BGR,
// 2 counts of 0.25 mm, direction 'D', mode 'M', start +0001.000 m, date
// 2024/05/17 13:45:09, hole diameter 066.00, empty texts.
Block Header600();
// A legacy header: "24/05/17" "13:45:09" at 0 and 8, '+' at 34, '.' at 37 and
// 41, start depth "12.50000" at 39, counts "002", count length "0.25",
// `formatLetter` at 50.
Block LegacyHeader(char formatLetter);

// `records` records of `recordSize` bytes, tags 0, step, 2*step, ...; the
// pixel bytes carry the record index so that band reads can be checked.
Block Records(int records, int recordSize, std::int32_t step);
void PutTag(Block& data, std::size_t offset, std::int32_t tag);

// Writes header + data (+ extra bytes) to `path`; false when not all of it arrived.
bool WriteFile(const std::filesystem::path& path, const Block& header, const Block& data = {},
               std::size_t extraBytes = 0);

}  // namespace vorltest
