// The export composes rows on one thread while the encoder writes them on another. What must
// hold: the files are byte for byte what a plain one-thread libjpeg encoding of the same canvas
// gives (one picture and the sections of a long run), and a failing encoder or disk stops the
// export cleanly, without a hang and without a file left behind.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "capture_row_sink.h"
#include "export_fixture.h"
#include "imaging/band_hand_over.h"
#include "imaging/dev_img_row_sink.h"

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The canvas encoded in one go, on this thread, with libjpeg's own stdio destination and the
// settings of `cjpeg -quality 100 -baseline`: what the export wrote before it was pipelined.
std::vector<unsigned char> OneThreadJpeg(const CCaptureRowSink& canvas) {
  std::FILE* file = std::tmpfile();
  if (!file) return {};
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(canvas.width);
  cinfo.image_height = static_cast<JDIMENSION>(canvas.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < canvas.height; ++y) {
    JSAMPROW row = const_cast<JSAMPLE*>(canvas.Row(y));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> bytes(static_cast<size_t>(std::ftell(file)));
  std::rewind(file);
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(read);
  return bytes;
}

using ExportPipelineTest = ExportFolderTest;

TEST_F(ExportPipelineTest, OnePictureIsByteForByteTheOneThreadEncoding) {
  // A height that is no multiple of the band or of the encoder's 16-row blocks.
  const std::string path = Record({.pixels = 720, .direction = 'U', .lines = 3001});
  CCaptureRowSink canvas;
  ASSERT_EQ(exporter.Compose(path, canvas), EDevImgExport::kOk) << exporter.ErrorText();
  const std::vector<unsigned char> expected = OneThreadJpeg(canvas);
  ASSERT_GT(expected.size(), 1000u);
  for (int band : {7, CDevImgExport::kDefaultBandRows}) {
    exporter.SetBandRows(band);
    ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk) << exporter.ErrorText();
    EXPECT_TRUE(FileBytes((dir.Path() / "run.jpg").string()) == expected) << "band " << band;
  }
}

TEST_F(ExportPipelineTest, EverySectionOfALongRunIsByteForByteTheOneThreadEncoding) {
  const std::string path = Record({.pixels = 8, .lines = 65488, .sparse = true});
  std::vector<std::unique_ptr<CCaptureRowSink>> canvases;
  ASSERT_EQ(exporter.ComposePictures(path, {}, [&](const SDevImgPicture&) {
    canvases.push_back(std::make_unique<CCaptureRowSink>());
    return canvases.back().get();
  }), EDevImgExport::kOk);
  ASSERT_EQ(canvases.size(), 2u);

  ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk) << exporter.ErrorText();
  ASSERT_EQ(exporter.Pictures().size(), 2u);
  for (size_t i = 0; i < canvases.size(); ++i)
    EXPECT_TRUE(FileBytes(exporter.Pictures()[i].path) == OneThreadJpeg(*canvases[i])) << "section " << i + 1;
}

// A full disk, simulated with a file size limit, while the encoder is far into the picture.
TEST_F(ExportPipelineTest, AFullDiskPartWayFailsAndLeavesOnlyTheRecordFile) {
  const std::string path = Record({.pixels = 720, .lines = 4000});
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = old;
  limited.rlim_cur = 600 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const EDevImgExport result = exporter.ExportJpeg(path);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, EDevImgExport::kWriteFailed);
  EXPECT_FALSE(exporter.ErrorText().empty());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.Path())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"run.vorlx"});
}

// Takes bands on the writer thread; fails the band numbered `failAt` (from 0) if asked, and is
// slow, so the composer has to wait for free buffers.
class CSlowSink : public IDevImgRowSink {
 public:
  explicit CSlowSink(int failAt = -1) : m_failAt(failAt) {}
  bool Begin(int, int) override { return true; }
  bool WriteRows(const uint8_t* rows, std::ptrdiff_t stride, int count) override {
    const int band = static_cast<int>(firstBytes.size());
    if (band == m_failAt) return false;
    volatile unsigned spin = 0;
    for (int i = 0; i < 20000; ++i) spin = spin + 1;
    firstBytes.push_back(rows[0]);
    lastBytes.push_back(rows[(count - 1) * stride]);
    return true;
  }
  bool Finish() override { return true; }
  void Abort() override {}
  std::vector<uint8_t> firstBytes, lastBytes;

 private:
  int m_failAt;
};

TEST(BandHandOver, BandsReachTheSinkInOrderThroughTwoBuffers) {
  CBandHandOver hand;
  ASSERT_TRUE(hand.Allocate(2, 4 * 16));
  CSlowSink sink;
  hand.Start(sink);
  EXPECT_TRUE(hand.Threaded());
  std::vector<uint8_t*> buffers;
  for (int band = 0; band < 200; ++band) {
    uint8_t* rows = hand.Acquire();
    ASSERT_NE(rows, nullptr);
    buffers.push_back(rows);
    for (int r = 0; r < 4; ++r) rows[r * 16] = static_cast<uint8_t>(band + r);
    hand.Submit(4, 16);
  }
  ASSERT_TRUE(hand.Drain());
  ASSERT_EQ(sink.firstBytes.size(), 200u);
  for (int band = 0; band < 200; ++band) {
    EXPECT_EQ(sink.firstBytes[band], static_cast<uint8_t>(band)) << band;
    EXPECT_EQ(sink.lastBytes[band], static_cast<uint8_t>(band + 3)) << band;
  }
  // Two buffers in turn, nothing allocated per band.
  std::sort(buffers.begin(), buffers.end());
  EXPECT_EQ(std::unique(buffers.begin(), buffers.end()) - buffers.begin(), 2);
}

TEST(BandHandOver, AFailedWriteStopsTheComposerAndTheRestIsNeverWritten) {
  CBandHandOver hand;
  ASSERT_TRUE(hand.Allocate(2, 16));
  CSlowSink sink(3);
  hand.Start(sink);
  int handed = 0;
  while (uint8_t* rows = hand.Acquire()) {
    rows[0] = static_cast<uint8_t>(handed);
    hand.Submit(1, 16);
    ASSERT_LT(++handed, 1000) << "the composer was never told";
  }
  EXPECT_FALSE(hand.Drain());
  EXPECT_EQ(sink.firstBytes, (std::vector<uint8_t>{0, 1, 2}));
  EXPECT_LE(handed, 3 + 2);  // at most the buffers beyond the failed band
}

// One buffer: nothing to overlap, each band is written as it is handed over.
TEST(BandHandOver, OneBufferWritesOnTheComposersThread) {
  CBandHandOver hand;
  ASSERT_TRUE(hand.Allocate(1, 16));
  CSlowSink sink;
  hand.Start(sink);
  EXPECT_FALSE(hand.Threaded());
  for (int band = 0; band < 3; ++band) {
    uint8_t* rows = hand.Acquire();
    ASSERT_NE(rows, nullptr);
    rows[0] = static_cast<uint8_t>(10 + band);
    hand.Submit(1, 16);
    EXPECT_EQ(sink.firstBytes.size(), static_cast<size_t>(band + 1));
  }
  EXPECT_TRUE(hand.Drain());
  EXPECT_EQ(sink.firstBytes, (std::vector<uint8_t>{10, 11, 12}));
}

}  // namespace
