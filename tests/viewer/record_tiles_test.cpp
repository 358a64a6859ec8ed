/*
 * Checks the record tile cache and its background maker against fixture runs whose pixels encode
 * the record they came from. A CRecordTiles is built over an opened CRecordLines and is asked for
 * tiles by decimation and index. The tests read column 0 of chosen rows back to records, and they
 * watch the made-count to see which tiles stay cached under a byte budget. They also refresh the
 * reader after the file grows or is cut. A CTileMaker gets a path and a callback; the tests queue
 * tiles with Want, wait for the callback and drain finished tiles with TakeReady.
 */
#include "viewer/record_tiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "viewer/record_lines.h"
#include "viewer_runs.h"

namespace {

class RecordTilesTest : public testing::Test {
 protected:
  // The default budget is large enough that only the budget test sees tiles evicted.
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
    // Tile 1 starts at decimated row kTileRows, so its row r holds record (kTileRows + r) * every;
    // pixels[r * 720] is column 0 of row r.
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
  // Locate gives tile and row: 2900 / 8 rounds down to 362, and 362 - 256 = 106, so tile 1, row
  // 106 (kTileRows is 256, since 375 rows leave 119 for tile 1).
  EXPECT_EQ(CRecordTiles::Locate(2900, 8), std::make_pair(1, 362 - rows));
}

TEST_F(RecordTilesTest, TheCacheStaysWithinItsBudgetAndKeepsTheRecentTiles) {
  // The budget holds four full tiles while the run has twelve tiles' worth of records, so eviction
  // must happen.
  const std::size_t tileBytes = std::size_t{CRecordTiles::kTileRows} * 720 * 4;
  Open(CRecordTiles::kTileRows * 12, tileBytes * 4);
  for (int i = 0; i < 12; ++i) ASSERT_NE(tiles->Tile(1, i), nullptr);
  EXPECT_LE(tiles->Bytes(), tiles->Budget());
  EXPECT_EQ(tiles->Count(), 4);
  // Made counts every tile built from the file, rebuilds included, so it tells a cache hit from a
  // miss.
  EXPECT_EQ(tiles->Made(), 12);
  // The newest are kept, the oldest were made again.
  tiles->Tile(1, 11);
  tiles->Tile(1, 8);
  EXPECT_EQ(tiles->Made(), 12);
  // Tiles 8 to 11 were the last four made, so those lookups were hits; tile 0 was evicted and is
  // the one rebuilt.
  tiles->Tile(1, 0);
  EXPECT_EQ(tiles->Made(), 13);
}

TEST_F(RecordTilesTest, AShortLastTileIsMadeAgainWhenTheFileGrows) {
  Open(100);
  const SRecordTile* tile = tiles->Tile(1, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->rows, 100);
  ASSERT_TRUE(AppendViewerRecords(path, run, 100, 60));
  // After Refresh the reader counts 160 records; the cached 100-row tile is short of that and is
  // rebuilt, hence Made == 2.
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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "viewer/tile_maker.h"

namespace {

// Collects what the maker's thread hands over; waits on its signal, not on time (the bound only
// keeps a broken maker from hanging the suite).
class TileMakerTest : public testing::Test {
 protected:
  // The callback runs on the maker's thread and only counts and wakes under the fixture mutex.
  std::unique_ptr<CTileMaker> Maker(const std::string& path) {
    return std::make_unique<CTileMaker>(path, [this] {
      std::lock_guard<std::mutex> lock(mutex);
      ++signals;
      wake.notify_all();
    });
  }
  std::vector<std::unique_ptr<SRecordTile>> Collect(CTileMaker& maker, std::size_t count) {
    std::vector<std::unique_ptr<SRecordTile>> tiles;
    std::unique_lock<std::mutex> lock(mutex);
    while (tiles.size() < count) {
      // Gives up after 20 s without a signal; the predicate also catches signals sent before the
      // wait began.
      if (!wake.wait_for(lock, std::chrono::seconds(20), [&] { return signals > 0; })) break;
      signals = 0;
      // Unlocked while draining so the callback, which takes the same mutex, is not held up; a
      // signal sent meanwhile is caught on the next pass.
      lock.unlock();
      for (auto& tile : maker.TakeReady()) tiles.push_back(std::move(tile));
      lock.lock();
    }
    return tiles;
  }
  CTempDir dir;
  std::mutex mutex;
  std::condition_variable wake;
  int signals = 0;
};

TEST_F(TileMakerTest, MakesTheWishedTilesOnItsThread) {
  SViewerRun run;
  run.lines = 2000;
  const std::string path = (dir.Path() / "004.vorlx").string();
  ASSERT_TRUE(WriteViewerRun(path, run));
  auto maker = Maker(path);
  // Each wish is every, index and rows: {1, 2, 256} covers records 512 to 767, {4, 0, 256} records
  // 0, 4, ..., 1020.
  maker->Want({{1, 2, 256}, {4, 0, 256}});
  const auto tiles = Collect(*maker, 2);
  ASSERT_EQ(tiles.size(), 2u);
  for (const auto& tile : tiles) {
    EXPECT_FALSE(tile->failed) << tile->error;
    const int first = tile->index * CRecordTiles::kTileRows * tile->every;
    EXPECT_EQ(FixtureRecordOfRgb(tile->pixels[0]), first);
    EXPECT_EQ(FixtureRecordOfRgb(tile->pixels[255 * 720]), first + 255 * tile->every);
  }
  EXPECT_TRUE(maker->Idle());
}

TEST_F(TileMakerTest, AFileItCannotReadGivesFailedTilesWithTheReason) {
  // The path is never written, so the failed tile comes back with the 100 rows asked for and the
  // reason in its own error.
  auto maker = Maker((dir.Path() / "gone.vorlx").string());
  maker->Want({{1, 0, 100}});
  const auto tiles = Collect(*maker, 1);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_TRUE(tiles[0]->failed);
  EXPECT_EQ(tiles[0]->rows, 100);
  EXPECT_NE(tiles[0]->error.find("cannot open"), std::string::npos) << tiles[0]->error;
}

}  // namespace
