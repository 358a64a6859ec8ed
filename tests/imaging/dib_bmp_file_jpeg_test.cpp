/*
 * Checks RDIBmpFileJpeg, which encodes a 24-bit bitmap into a JPEG file with libjpeg. It writes
 * either a whole image through Write, or a stream of Begin, any number of WriteRows calls and
 * Finish, with Abort to drop a stream. Output is compared byte for byte with what libjpeg itself
 * writes at quality 100, baseline, and decoded back through DecodeJpegFile. Failures set LastError
 * to kErrInvalid (2) for a request that cannot be served, or kErrWrite (7) for a file that cannot
 * be written. Either way no new file, partial or temporary, is left, and an existing target keeps
 * its contents until a write completes.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <sys/resource.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "imaging/di_bitmap.h"
#include "imaging/dib_bmp_file_jpeg.h"
#include "jpeg_test_decode.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Names in the folder, unsorted, used to check what a write left behind.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture with detail in every channel: gradients plus a pseudo-random pattern.
void FillPattern(RDIBmpCore& image, unsigned seed) {
  // Each pixel advances a linear congruential generator, mixing noise into the red and green
  // gradients so every channel has detail.
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      const std::uint8_t r = static_cast<std::uint8_t>(x * 7 + (seed >> 24) % 16);
      const std::uint8_t g = static_cast<std::uint8_t>(y * 5 + (seed >> 16) % 16);
      const std::uint8_t b = static_cast<std::uint8_t>((x + y) * 3);
      // Packed as 0x00BBGGRR, the layout SetPixel takes.
      image.SetPixel(x, y, r | (g << 8) | (b << 16));
    }
  }
}

// What libjpeg itself writes at quality 100, baseline, from RGB rows: the reference for the encoder set-up.
std::vector<unsigned char> ReferenceQuality100(const RDIBmpCore& image) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer, which is freed with std::free once copied.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = image.Width();
  cinfo.image_height = image.Height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Quality is set after jpeg_set_defaults so the defaults do not replace it; TRUE forces baseline
  // tables.
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> rgb(static_cast<size_t>(image.Width()) * 3);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t c = image.PixelAt(x, y);
      // Unpacks 0x00BBGGRR into the red, green, blue order that JCS_RGB expects.
      rgb[x * 3] = c & 0xFF;
      rgb[x * 3 + 1] = (c >> 8) & 0xFF;
      rgb[x * 3 + 2] = (c >> 16) & 0xFF;
    }
    JSAMPROW row = rgb.data();
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

class JpegWriteTest : public testing::Test {
 protected:
  CTempDir dir;
  std::string PathOf(const std::string& name) const { return (dir.Path() / name).string(); }
};

TEST_F(JpegWriteTest, RedTopRowDecodesRedAtTheTop) {
  RDIBitmap image;
  ASSERT_TRUE(image.Create(16, 16));
  image.Fill(0x0000FF00);  // green
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = image.Row(y) + x * 3;
      p[0] = 0;    // blue
      p[1] = 0;    // green
      p[2] = 255;  // red
    }
  }
  RDIBmpFileJpeg jpeg;
  ASSERT_TRUE(jpeg.Write(image, PathOf("red.jpg").c_str()));
  EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrNone);

  const DecodedJpeg decoded = DecodeJpegFile(PathOf("red.jpg"));
  ASSERT_TRUE(decoded.ok);
  // The decoder returns red, green, blue. The top half must come out red and the bottom half
  // green, so rows are not flipped.
  const std::uint8_t* top = decoded.At(8, 0);
  EXPECT_GE(top[0], 250);
  EXPECT_LE(top[1], 5);
  EXPECT_LE(top[2], 5);
  const std::uint8_t* bottom = decoded.At(8, 15);
  EXPECT_LE(bottom[0], 5);
  EXPECT_GE(bottom[1], 250);
  EXPECT_LE(bottom[2], 5);
}

TEST_F(JpegWriteTest, FileIsTheQuality100BaselineJfifOfTheImage) {
  RDIBitmap image;
  ASSERT_TRUE(image.Create(37, 23));  // odd sizes: partial MCUs and row padding
  FillPattern(image, 1);
  ASSERT_TRUE(RDIBmpFileJpeg().Write(image, PathOf("q.jpg").c_str()));

  const std::vector<char> written = ReadAll(PathOf("q.jpg"));
  const std::vector<unsigned char> reference = ReferenceQuality100(image);
  ASSERT_EQ(written.size(), reference.size());
  EXPECT_TRUE(std::equal(written.begin(), written.end(), reference.begin(),
                         [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));

  const DecodedJpeg decoded = DecodeJpegFile(PathOf("q.jpg"));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 37);
  EXPECT_EQ(decoded.height, 23);
  // Expects JFIF 1.1 with no density unit and a 1:1 aspect, baseline, and 2x2 luma sampling. All
  // quantiser values must be 1, as quality 100 gives.
  EXPECT_TRUE(decoded.jfif);
  EXPECT_EQ(decoded.jfifMajor, 1);
  EXPECT_EQ(decoded.jfifMinor, 1);
  EXPECT_EQ(decoded.densityUnit, 0);
  EXPECT_EQ(decoded.xDensity, 1);
  EXPECT_EQ(decoded.yDensity, 1);
  EXPECT_FALSE(decoded.progressive);
  EXPECT_EQ(decoded.lumaH, 2);
  EXPECT_EQ(decoded.lumaV, 2);
  EXPECT_TRUE(decoded.allQuantisersOne);
}

TEST_F(JpegWriteTest, DecodedFileMatchesTheSourceWithinColourConversionRounding) {
  // 2x2 blocks of one colour survive chroma subsampling, so only conversion rounding remains.
  RDIBitmap image;
  ASSERT_TRUE(image.Create(64, 48));
  unsigned seed = 7;
  for (int by = 0; by < 24; ++by) {
    for (int bx = 0; bx < 32; ++bx) {
      seed = seed * 1103515245u + 12345u;
      const std::uint32_t colour = (seed >> 8) & 0xFFFFFF;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) image.SetPixel(bx * 2 + dx, by * 2 + dy, colour);
    }
  }
  ASSERT_TRUE(RDIBmpFileJpeg().Write(image, PathOf("blocks.jpg").c_str()));
  // Without fancy upsampling, each chroma sample is copied to exactly its 2x2 block, so
  // single-colour blocks decode without blending into their neighbours.
  const DecodedJpeg decoded = DecodeJpegFile(PathOf("blocks.jpg"), /*fancyUpsampling=*/false);
  ASSERT_TRUE(decoded.ok);
  int worst = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t c = image.PixelAt(x, y);
      const int source[3] = {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                             static_cast<int>((c >> 16) & 0xFF)};
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(decoded.At(x, y)[k] - source[k]));
    }
  }
  // 4 levels per channel covers rounding from RGB to YCbCr and back.
  EXPECT_LE(worst, 4);
}

// A path given but impossible to open is a file failure (7), not an invalid request (2): an
// empty path included, which is what an export without a record path hands over.
TEST_F(JpegWriteTest, UnopenablePathsFailWith7AndCreateNothing) {
  RDIBitmap image;
  ASSERT_TRUE(image.Create(8, 8));
  image.Fill(0);
  const fs::path missing = dir.Path() / "missing";
  // Three cases: a path in a missing folder, an empty path, and a path ending in a separator,
  // which names the folder itself.
  const std::string cases[] = {(missing / "a.jpg").string(), "", dir.Path().string() + "/"};
  for (const std::string& path : cases) {
    RDIBmpFileJpeg jpeg;
    EXPECT_FALSE(jpeg.Write(image, path.c_str())) << "'" << path << "'";
    EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrWrite) << "'" << path << "'";
    EXPECT_FALSE(jpeg.LastErrorText().empty()) << "'" << path << "'";
  }
  // The missing folder is not created, and nothing else appears.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

struct TooLarge {
  int width;
  int height;
};
// Short, stable test names (the default prints the object's bytes).
void PrintTo(const TooLarge& c, std::ostream* os) { *os << c.width << "," << c.height; }

class JpegTooLargeTest : public JpegWriteTest, public testing::WithParamInterface<TooLarge> {};

TEST_P(JpegTooLargeTest, DimensionAboveTheLibraryLimitFailsWith7AndLeavesNoFile) {
  RDIBitmap image;
  ASSERT_TRUE(image.Create(GetParam().width, GetParam().height));
  image.Fill(0);
  RDIBmpFileJpeg jpeg;
  EXPECT_FALSE(jpeg.Write(image, PathOf("big.jpg").c_str()));
  EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrWrite);
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

// 65,500 is libjpeg's largest dimension, so one more in either direction must fail.
INSTANTIATE_TEST_SUITE_P(Jpeg, JpegTooLargeTest, testing::Values(TooLarge{1, 65501}, TooLarge{65501, 1}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(JpegWriteTest, LargestDimensionIsWritten) {
  RDIBitmap image;
  // 8 x 65,500 is exactly at the limit and must still be written.
  ASSERT_TRUE(image.Create(8, 65500));
  image.Fill(0x00404040);
  ASSERT_TRUE(RDIBmpFileJpeg().Write(image, PathOf("tall.jpg").c_str()));
  const DecodedJpeg decoded = DecodeJpegFile(PathOf("tall.jpg"));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.height, 65500);
}

TEST_F(JpegWriteTest, FailedWriteKeepsAnExistingFileAndSuccessReplacesIt) {
  const std::string path = PathOf("keep.jpg");
  { std::ofstream(path) << "old contents"; }
  RDIBitmap tooTall;
  ASSERT_TRUE(tooTall.Create(1, 65501));
  tooTall.Fill(0);
  // The failed write leaves the old file untouched, so output goes elsewhere until it succeeds.
  EXPECT_FALSE(RDIBmpFileJpeg().Write(tooTall, path.c_str()));
  const std::vector<char> kept = ReadAll(path);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");

  RDIBitmap image;
  ASSERT_TRUE(image.Create(8, 8));
  image.Fill(0x00FFFFFF);
  ASSERT_TRUE(RDIBmpFileJpeg().Write(image, path.c_str()));
  EXPECT_TRUE(DecodeJpegFile(path).ok);
  // Only keep.jpg remains, with no temporary file beside it.
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"keep.jpg"});
}

TEST_F(JpegWriteTest, InvalidRequestsFailWith2AndTouchNothing) {
  const std::string path = PathOf("untouched.jpg");
  { std::ofstream(path) << "x"; }
  RDIBitmap empty;
  RDIBmpFileJpeg jpeg;
  // An image never created counts as an invalid request, and so does a null path.
  EXPECT_FALSE(jpeg.Write(empty, path.c_str()));
  EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrInvalid);
  RDIBitmap image;
  ASSERT_TRUE(image.Create(4, 4));
  EXPECT_FALSE(jpeg.Write(image, nullptr));
  EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrInvalid);
  // The existing file still holds its one byte, and no file was added.
  EXPECT_EQ(ReadAll(path).size(), 1u);
  EXPECT_EQ(FolderEntries(dir.Path()).size(), 1u);
}

TEST_F(JpegWriteTest, TargetThatIsAFolderFailsWith7AndLeavesNoTemporaryFile) {
  fs::create_directory(dir.Path() / "sub");
  RDIBitmap image;
  ASSERT_TRUE(image.Create(4, 4));
  image.Fill(0);
  RDIBmpFileJpeg jpeg;
  // A folder as target is a write failure, not an invalid request, and the folder stays.
  EXPECT_FALSE(jpeg.Write(image, PathOf("sub").c_str()));
  EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrWrite);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "sub"));
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"sub"});
}

// A full disk, simulated with a file size limit: the encoder's write fails part-way.
TEST_F(JpegWriteTest, FullDiskFailsWith7AndLeavesNoFile) {
  RDIBitmap image;
  ASSERT_TRUE(image.Create(512, 512));
  FillPattern(image, 3);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, writes past the limit fail with an error instead of ending the process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = old;
  // A 16 KiB limit, which the encoded 512x512 patterned picture passes.
  limited.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  RDIBmpFileJpeg jpeg;
  const bool written = jpeg.Write(image, PathOf("full.jpg").c_str());
  // The limit and the handler are restored before any check, so a failing expectation cannot leave
  // them in force.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrWrite);
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

// --- Row streaming ------------------------------------------------------------------------------

TEST_F(JpegWriteTest, StreamedBandsGiveTheSameFileAsAWholeWrite) {
  RDIBitmap image;
  ASSERT_TRUE(image.Create(45, 70));
  FillPattern(image, 11);
  ASSERT_TRUE(RDIBmpFileJpeg().Write(image, PathOf("whole.jpg").c_str()));

  RDIBmpFileJpeg jpeg;
  ASSERT_TRUE(jpeg.Begin(45, 70, PathOf("bands.jpg").c_str()));
  int row = 0;
  // Bands of 1, 16, 0, 30 and 23 rows sum to 70; a zero-row band is accepted and changes nothing.
  for (int band : {1, 16, 0, 30, 23}) {
    ASSERT_TRUE(jpeg.WriteRows(image.Row(row), image.Stride(), band));
    row += band;
    // RowsWritten keeps the running total of rows.
    EXPECT_EQ(jpeg.RowsWritten(), row);
  }
  ASSERT_EQ(row, 70);
  EXPECT_FALSE(fs::exists(PathOf("bands.jpg")));  // not visible before it is complete
  ASSERT_TRUE(jpeg.Finish());
  EXPECT_FALSE(jpeg.Active());
  EXPECT_EQ(ReadAll(PathOf("bands.jpg")), ReadAll(PathOf("whole.jpg")));
}

TEST_F(JpegWriteTest, StreamedRowsMayComeBottomUpWithANegativeStride) {
  RDIBitmap image;
  ASSERT_TRUE(image.Create(20, 12));
  FillPattern(image, 5);
  ASSERT_TRUE(RDIBmpFileJpeg().Write(image, PathOf("whole.jpg").c_str()));
  // The same picture stored bottom row first.
  RDIBitmap flipped;
  ASSERT_TRUE(flipped.Create(20, 12));
  // Row y of the picture is stored at row 11 - y.
  for (int y = 0; y < 12; ++y) std::copy_n(image.Row(y), image.Stride(), flipped.Row(11 - y));
  RDIBmpFileJpeg jpeg;
  ASSERT_TRUE(jpeg.Begin(20, 12, PathOf("flipped.jpg").c_str()));
  // Starting at the last stored row and stepping back one stride per row hands the rows over top
  // row first.
  ASSERT_TRUE(jpeg.WriteRows(flipped.Row(11), -flipped.Stride(), 12));
  ASSERT_TRUE(jpeg.Finish());
  EXPECT_EQ(ReadAll(PathOf("flipped.jpg")), ReadAll(PathOf("whole.jpg")));
}

TEST_F(JpegWriteTest, StreamingMisuseFailsWith2AndLeavesNoFile) {
  std::vector<std::uint8_t> rows(10 * 12, 0x80);
  {
    RDIBmpFileJpeg jpeg;  // too many rows
    ASSERT_TRUE(jpeg.Begin(4, 3, PathOf("a.jpg").c_str()));
    // 4 rows for a 3-row image: the stream is refused and ends, so Finish has nothing to finish.
    EXPECT_FALSE(jpeg.WriteRows(rows.data(), 12, 4));
    EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrInvalid);
    EXPECT_FALSE(jpeg.Active());
    EXPECT_FALSE(jpeg.Finish());
  }
  {
    RDIBmpFileJpeg jpeg;  // too few rows
    ASSERT_TRUE(jpeg.Begin(4, 3, PathOf("b.jpg").c_str()));
    ASSERT_TRUE(jpeg.WriteRows(rows.data(), 12, 2));
    // Finish with 2 of 3 rows fails instead of writing a short picture.
    EXPECT_FALSE(jpeg.Finish());
    EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrInvalid);
  }
  {
    RDIBmpFileJpeg jpeg;  // a second Begin while one is running
    ASSERT_TRUE(jpeg.Begin(4, 3, PathOf("c.jpg").c_str()));
    EXPECT_FALSE(jpeg.Begin(4, 3, PathOf("d.jpg").c_str()));
    EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrInvalid);
  }
  {
    RDIBmpFileJpeg jpeg;
    // A zero width is refused at Begin, and WriteRows without a running stream fails too.
    EXPECT_FALSE(jpeg.Begin(0, 3, PathOf("e.jpg").c_str()));
    EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrInvalid);
    EXPECT_FALSE(jpeg.WriteRows(rows.data(), 12, 1));
    EXPECT_EQ(jpeg.LastError(), RDIBmpFileJpeg::kErrInvalid);
  }
  {
    RDIBmpFileJpeg jpeg;  // dropped half-way by its owner
    ASSERT_TRUE(jpeg.Begin(4, 3, PathOf("f.jpg").c_str()));
    // Destroying a running stream must remove its unfinished output.
    ASSERT_TRUE(jpeg.WriteRows(rows.data(), 12, 1));
  }
  {
    RDIBmpFileJpeg jpeg;
    ASSERT_TRUE(jpeg.Begin(4, 3, PathOf("g.jpg").c_str()));
    jpeg.Abort();
    EXPECT_FALSE(jpeg.Active());
    // The object is reusable after an abort.
    ASSERT_TRUE(jpeg.Begin(4, 3, PathOf("h.jpg").c_str()));
    ASSERT_TRUE(jpeg.WriteRows(rows.data(), 12, 3));
    ASSERT_TRUE(jpeg.Finish());
  }
  // Of all the streams, only the one that finished left a file.
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"h.jpg"});
}

}  // namespace
