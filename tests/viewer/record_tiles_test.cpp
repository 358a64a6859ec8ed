#include "viewer/record_tiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "viewer/record_lines.h"
#include "viewer_runs.h"

namespace {

class RecordTilesTest : public testing::Test {
 protected:
  void Open(int records, std::size_t budget = 64u * 1024 * 1024) {
    run.lines = records;
    path = (dir.Path() / "003.vorlx").string();
    ASSERT_TRUE(WriteViewerRun(path, run));
    ASSERT_TRUE(lines.Open(path)) << lines.ErrorText();
    tiles = std::make_unique<CRecordTiles>(lines, budget);
  }
  CTempDir dir;
  SViewerRun run;
  std::string path;
  CRecordLines lines;
  std::unique_ptr<CRecordTiles> tiles;
};

TEST_F(RecordTilesTest, TilesHoldTheirRecordsAtTheirDecimation) {
  Open(3000);
  const int rows = CRecordTiles::kTileRows;
  for (const int every : {1, 3, 8}) {
    const SRecordTile* tile = tiles->Tile(every, 1);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->failed);
    EXPECT_EQ(tile->width, 720);
    for (const int r : {0, 17, tile->rows - 1})
      EXPECT_EQ(FixtureRecordOfRgb(tile->pixels[r * 720]), (rows + r) * every) << "every " << every << " row " << r;
  }
  // The last tile is short: 3000 lines at every 8 are 375 rows, 119 of them in tile 1.
  EXPECT_EQ(tiles->Tile(8, 1)->rows, 375 - rows);
  EXPECT_EQ(tiles->Tile(8, 2), nullptr) << "past the end";
  EXPECT_EQ(CRecordTiles::Locate(2900, 8), std::make_pair(1, 362 - rows));
}

TEST_F(RecordTilesTest, TheCacheStaysWithinItsBudgetAndKeepsTheRecentTiles) {
  const std::size_t tileBytes = std::size_t{CRecordTiles::kTileRows} * 720 * 4;
  Open(CRecordTiles::kTileRows * 12, tileBytes * 4);
  for (int i = 0; i < 12; ++i) ASSERT_NE(tiles->Tile(1, i), nullptr);
  EXPECT_LE(tiles->Bytes(), tiles->Budget());
  EXPECT_EQ(tiles->Count(), 4);
  EXPECT_EQ(tiles->Made(), 12);
  // The newest are kept, the oldest were made again.
  tiles->Tile(1, 11);
  tiles->Tile(1, 8);
  EXPECT_EQ(tiles->Made(), 12);
  tiles->Tile(1, 0);
  EXPECT_EQ(tiles->Made(), 13);
}

TEST_F(RecordTilesTest, AShortLastTileIsMadeAgainWhenTheFileGrows) {
  Open(100);
  const SRecordTile* tile = tiles->Tile(1, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->rows, 100);
  ASSERT_TRUE(AppendViewerRecords(path, run, 100, 60));
  ASSERT_TRUE(lines.Refresh());
  tile = tiles->Tile(1, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->rows, 160);
  EXPECT_EQ(FixtureRecordOfRgb(tile->pixels[159 * 720]), 159);
  EXPECT_EQ(tiles->Made(), 2);
}

TEST_F(RecordTilesTest, RecordsThatCannotBeReadGiveAFailedTileAndTheReason) {
  Open(600);
  // The file loses its end after it was opened: the reader still counts 600 records.
  std::filesystem::resize_file(path, 512 + 2164 * 300);
  const SRecordTile* first = tiles->Tile(1, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->failed);
  const SRecordTile* second = tiles->Tile(1, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->failed);
  EXPECT_NE(lines.ErrorText().find("could not be read"), std::string::npos) << lines.ErrorText();
}

}  // namespace
