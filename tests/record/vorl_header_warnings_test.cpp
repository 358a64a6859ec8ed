// What a header may hold but no run writes: warned of, never refused, and the
// true record count past what readers index.
#include "record/vorl_header_warnings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "record/vorl_file.h"
#include "record/vorl_check.h"
#include "support/temp_dir.h"
#include "vorl_test_files.h"

namespace {

using vorltest::Block;

VorlHeaderBlock ToBlock(const Block& bytes) {
  VorlHeaderBlock block{};
  std::copy_n(bytes.begin(), block.size(), block.begin());
  return block;
}

std::vector<std::string> WarningsOf(const Block& bytes, std::int64_t fileSize = 512) {
  CVorlHeader header;
  EXPECT_TRUE(header.Parse(ToBlock(bytes), fileSize).Ok());
  return VorlHeaderWarnings(header);
}

TEST(VorlHeaderWarnings, StartDepthsThatNoDepthCanHoldAreNamed) {
  struct Case {
    const char* field;  // 9 characters at byte 87
    const char* warning;  // a part of the one warning, or nullptr for none
  };
  const Case cases[] = {
      {"+0001.000", nullptr},
      {"+2147.483", nullptr},
      {"-2147.483", nullptr},
      {"+2147.484", "beyond +-2147.483647 m"},
      {"-9999.999", "beyond +-2147.483647 m"},
      {"     +nan", "\"+nan\" is not a finite number"},
      {"     -inf", "\"-inf\" is not a finite number"},
      {"INFINITY ", "not a finite number"},
      {"1e999    ", "not a finite number"},  // parses as infinity
  };
  for (const Case& c : cases) {
    Block h = vorltest::Header600();
    vorltest::Put(h, 87, c.field);
    const std::vector<std::string> warnings = WarningsOf(h);
    if (c.warning == nullptr) {
      EXPECT_TRUE(warnings.empty()) << c.field << ": " << (warnings.empty() ? "" : warnings[0]);
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u) << c.field;
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].rfind("start depth", 0), 0u) << warnings[0];
  }
}

TEST(VorlHeaderWarnings, ImpossibleDatesAndTimesAreNamed) {
  struct Case {
    const char* date;  // yyyy/mm/dd at byte 213
    const char* time;  // hh:mm:ss at byte 8
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"2024/05/17", "13:45:09", {}},
      {"2024/02/29", "23:59:59", {}},
      {"2024/12/31", "00:00:00", {}},
      {"2023/02/29", "13:45:09", {"run date 2023-02-29 is impossible"}},
      {"2024/13/01", "13:45:09", {"run date 2024-13-01 is impossible"}},
      {"2024/00/10", "13:45:09", {"run date 2024-00-10 is impossible"}},
      {"2024/04/31", "13:45:09", {"run date 2024-04-31 is impossible"}},
      {"2024/05/17", "99:99:99", {"run time 99:99:99 is impossible"}},
      {"2024/05/17", "24:00:00", {"run time 24:00:00 is impossible"}},
      {"2024/05/00", "12:60:00", {"run date 2024-05-00 is impossible", "run time 12:60:00 is impossible"}},
  };
  for (const Case& c : cases) {
    Block h = vorltest::Header600();
    vorltest::Put(h, 213, c.date);
    vorltest::Put(h, 8, c.time);
    EXPECT_EQ(WarningsOf(h), c.warnings) << c.date << " " << c.time;
  }
}

TEST(VorlHeaderWarnings, RecordsAreCountedIn64Bits) {
  Block h = vorltest::Header600();
  vorltest::Put(h, 108, "0000");  // records of the depth tag alone: 4 bytes
  const std::int64_t records = (std::int64_t{1} << 31) + 5;
  CVorlHeader header;
  ASSERT_TRUE(header.Parse(ToBlock(h), 512 + records * 4 + 3).Ok());
  EXPECT_EQ(header.m_wholeRecords, records);
  EXPECT_EQ(header.m_recordCount, INT32_MAX) << "what readers index";
  const std::vector<std::string> warnings = VorlHeaderWarnings(header);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "2147483653 records: readers take only the first 2147483647");

  // A sparse file of that size reads with its true count, and its last record is reachable.
  CTempDir dir;
  const auto path = dir.Path() / "big.vorlx";
  vorltest::WriteFile(path, h, {}, 0);
  std::filesystem::resize_file(path, 512 + static_cast<std::uintmax_t>(records) * 4);
  CVorlFile file;
  ASSERT_TRUE(file.Open(path.string())) << file.FailureText();
  EXPECT_EQ(file.WholeRecords(), records);
  std::uint8_t last[4] = {1, 1, 1, 1};
  EXPECT_EQ(file.ReadStoredRecords(records - 1, 4, last), 1);
  EXPECT_EQ(CVorlFile::DepthTag(last), 0);
  EXPECT_EQ(file.ReadStoredRecords(records, 1, last), 0);
}

TEST(VorlCheck, WarningsLeaveTheVerdictAsItIsAndProgressCoversEveryRecord) {
  CTempDir dir;
  Block h = vorltest::Header600();
  vorltest::Put(h, 87, "     +nan");
  const auto path = dir.Path() / "000.vorlx";
  vorltest::WriteFile(path, h, vorltest::Records(9000, 1084, 50));
  std::vector<std::int64_t> seen;
  const VorlCheckResult result =
      CheckVorlFile(path.string(), [&](std::int64_t checked, std::int64_t total) {
        EXPECT_EQ(total, 9000);
        seen.push_back(checked);
      });
  EXPECT_EQ(result.status, VorlCheckResult::Status::Sound);
  EXPECT_EQ(result.records, 9000);
  ASSERT_EQ(result.warnings.size(), 1u);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 9000);
}

}  // namespace
