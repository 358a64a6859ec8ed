// The "filled_ranges" of a depth file: written from a run's filled records at the file's depths,
// read back only when whole, from the top level of the object; its "lost_records" likewise.
#include "record/filled_ranges.h"

#include <gtest/gtest.h>

namespace {

using Ranges = std::vector<SFilledDepths>;

TEST(FilledRanges, RecordsBecomeDepthsOfTheFirstAndLastCopyInRecordOrder) {
  const std::vector<SFilledRecords> records{{0, 15}, {100, 1}};
  EXPECT_EQ(FilledDepthsOf(records, 1000000, 250, 1), (Ranges{{1000000, 1003500, 15}, {1025000, 1025000, 1}}));
  EXPECT_EQ(FilledDepthsOf(records, 1000000, 250, -1), (Ranges{{1000000, 996500, 15}, {975000, 975000, 1}}))
      << "a raised run's depths shrink";
  EXPECT_EQ(FilledRangesJson(FilledDepthsOf(records, 1000000, 250, 1)),
            R"([{"first_um":1000000,"last_um":1003500,"count":15},{"first_um":1025000,"last_um":1025000,"count":1}])");
  EXPECT_EQ(FilledRangesJson({}), "[]");
}

TEST(FilledRanges, WhatIsWrittenReadsBack) {
  const Ranges ranges{{-500, 250, 4}, {3000000, 3000500, 3}};
  const std::string file = R"({"depth_file_version":1,"pictures":[],"filled_ranges":)" + FilledRangesJson(ranges) + "}";
  EXPECT_EQ(ParseFilledRanges(file), ranges);
  EXPECT_EQ(ParseFilledRanges(R"({"depth_file_version":1,"filled_ranges":[]})"), Ranges{});
}

struct SParseCase {
  const char* name;
  const char* text;
};

class FilledRangesUnread : public ::testing::TestWithParam<SParseCase> {};

// Nothing is carried on from a key that is missing, not at the top level, or damaged.
TEST_P(FilledRangesUnread, GiveNoRanges) { EXPECT_FALSE(ParseFilledRanges(GetParam().text).has_value()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FilledRangesUnread,
    ::testing::Values(
        SParseCase{"Missing", R"({"depth_file_version":1,"pictures":[]})"},
        SParseCase{"InAText", R"({"job":"\"filled_ranges\":[{\"first_um\":1,\"last_um\":2,\"count\":3}]"})"},
        SParseCase{"Nested", R"({"pictures":[{"filled_ranges":[{"first_um":1,"last_um":2,"count":3}]}]})"},
        SParseCase{"Cut", R"({"filled_ranges":[{"first_um":1,"last_um":2,"count":3})"},
        SParseCase{"NoCount", R"({"filled_ranges":[{"first_um":1,"last_um":2}]})"},
        SParseCase{"ZeroCount", R"({"filled_ranges":[{"first_um":1,"last_um":2,"count":0}]})"},
        SParseCase{"Fraction", R"({"filled_ranges":[{"first_um":1.5,"last_um":2,"count":3}]})"},
        SParseCase{"NotAList", R"({"filled_ranges":{"first_um":1,"last_um":2,"count":3}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LostRecords, OnlyAWholeCountAtTheTopLevelIsRead) {
  EXPECT_EQ(ParseLostRecords(R"({"depth_file_version":1,"lost_records":0,"pictures":[]})"), 0);
  EXPECT_EQ(ParseLostRecords(R"({"pictures":[],"lost_records":12})"), 12);
  for (const char* unread : {R"({"depth_file_version":1})", R"({"lost_records":-1})", R"({"lost_records":2.5})",
                             R"({"lost_records":"3"})", R"({"pictures":[{"lost_records":3}]})",
                             R"({"job":"\"lost_records\":3"})"})
    EXPECT_FALSE(ParseLostRecords(unread).has_value()) << unread;
}

}  // namespace
