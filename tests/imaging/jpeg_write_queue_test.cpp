// Pictures written on the queue's worker thread: in order, each result
// reported once, names pending until their files exist, nothing dropped at the end.
#include "imaging/jpeg_write_queue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "jpeg_test_decode.h"
#include "support/temp_dir.h"

namespace {

// Builds a uniform grey picture with 3 bytes per pixel. A failed Create is recorded as a test
// failure, but the picture is still returned.
std::unique_ptr<RDIBitmap> Picture(int width, int height, std::uint8_t grey) {
  auto picture = std::make_unique<RDIBitmap>();
  EXPECT_TRUE(picture->Create(width, height));
  for (int y = 0; y < height; ++y) std::fill_n(picture->Row(y), width * 3, grey);
  return picture;
}

TEST(JpegWriteQueue, WritesInOrderAndReportsEachResultOnce) {
  CTempDir dir;
  CJpegWriteQueue queue;
  struct Case {
    std::unique_ptr<RDIBitmap> picture;
    std::string path;
    bool saved;
  };
  // Each kind of failure must still give a result, in queue order: a missing folder, no picture,
  // and a picture never created.
  Case cases[] = {
      {Picture(16, 8, 0x40), dir.Folder() + "a.jpg", true},
      {Picture(16, 8, 0x80), (dir.Path() / "missing" / "b.jpg").string(), false},  // the folder is gone
      {nullptr, dir.Folder() + "c.jpg", false},                                    // nothing to write
      {std::make_unique<RDIBitmap>(), dir.Folder() + "d.jpg", false},              // an empty picture
      {Picture(16, 8, 0xC0), dir.Folder() + "e.jpg", true},
  };
  std::vector<std::uint64_t> tickets;
  // Queue takes ownership of the picture and returns the ticket that its result will carry.
  for (Case& c : cases) tickets.push_back(queue.Queue(std::move(c.picture), c.path));
  // WaitIdle comes first so that all five pictures have been handled before their results are
  // taken.
  queue.WaitIdle();
  const auto results = queue.TakeResults();
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].ticket, tickets[i]);
    EXPECT_EQ(results[i].path, cases[i].path);
    EXPECT_EQ(results[i].saved, cases[i].saved) << cases[i].path;
    EXPECT_EQ(std::filesystem::exists(cases[i].path), cases[i].saved) << cases[i].path;
  }
  // TakeResults hands over what is stored, so a second call finds nothing.
  EXPECT_TRUE(queue.TakeResults().empty()) << "each result once";
  const DecodedJpeg e = DecodeJpegFile(dir.Folder() + "e.jpg");
  ASSERT_TRUE(e.ok);
  // JPEG is lossy, so the grey is allowed a drift of 2.
  EXPECT_NEAR(e.At(3, 3)[0], 0xC0, 2);
}

TEST(JpegWriteQueue, ANameIsPendingUntilItsFileIsThere) {
  CTempDir dir;
  CJpegWriteQueue queue;
  const std::string big = dir.Folder() + "big.jpg", small = dir.Folder() + "small.jpg";
  // The large picture keeps the worker busy, so the small file is still queued and absent when it
  // is checked.
  queue.Queue(Picture(3000, 3000, 0x55), big);  // long enough to still be at work below
  queue.Queue(Picture(8, 8, 0x55), small);
  EXPECT_TRUE(queue.IsPending(small));
  EXPECT_FALSE(std::filesystem::exists(small));
  // A name that was never queued is not pending.
  EXPECT_FALSE(queue.IsPending(dir.Folder() + "other.jpg"));
  queue.WaitIdle();
  for (const std::string& path : {big, small}) {
    EXPECT_FALSE(queue.IsPending(path));
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

TEST(JpegWriteQueue, TheEndWritesEverythingStillQueued) {
  CTempDir dir;
  {
    CJpegWriteQueue queue;
    for (int i = 0; i < 6; ++i)
      queue.Queue(Picture(600, 600, static_cast<std::uint8_t>(i * 40)), dir.Folder() + std::to_string(i) + ".jpg");
  }
  for (int i = 0; i < 6; ++i) {
    const DecodedJpeg jpeg = DecodeJpegFile(dir.Folder() + std::to_string(i) + ".jpg");
    ASSERT_TRUE(jpeg.ok) << i;
    // Each file has its own grey, so a file written with another picture's content would be
    // caught.
    EXPECT_NEAR(jpeg.At(300, 300)[0], i * 40, 2) << i;
  }
}

TEST(JpegWriteQueue, AQueueNeverUsedEndsAtOnce) {
  CJpegWriteQueue queue;
  // WaitIdle on a queue with no work must return at once.
  queue.WaitIdle();
  EXPECT_TRUE(queue.TakeResults().empty());
}

}  // namespace
