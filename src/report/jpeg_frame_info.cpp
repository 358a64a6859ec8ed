/*
 * Walks a JPEG's marker segments from the start of the file, skipping each by its length field,
 * until the first start-of-frame. That frame's height, width and component count fill
 * SJpegFrameInfo. Only baseline, extended and progressive frames with 1 or 3 components are
 * accepted. FileCloser closes the file on every return.
 */
#include "report/jpeg_frame_info.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

bool ReadJpegFrameInfo(const std::string& path, SJpegFrameInfo* info, std::string* reason) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *reason = "cannot be opened";
    return false;
  }
  std::FILE* f = file.get();
  if (std::fgetc(f) != 0xFF || std::fgetc(f) != 0xD8) {
    *reason = "is not a JPEG file";
    return false;
  }
  for (;;) {
    int c = std::fgetc(f);
    while (c == 0xFF) c = std::fgetc(f);  // fill bytes
    if (c == EOF) break;
    const int marker = c;
    // These markers stand alone with no length field, so the loop goes straight on to the next
    // marker.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) break;  // end of image or scan data before any frame
    const int hi = std::fgetc(f), lo = std::fgetc(f);
    if (hi == EOF || lo == EOF) break;
    // The big-endian length counts its own two bytes, hence the skip of length - 2 and the refusal
    // below 2.
    const int length = (hi << 8) | lo;
    if (length < 2) break;
    // Start of frame: every SOFn except DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      std::uint8_t sof[6];
      // Six payload bytes: precision, height, width, components. For example, 08 01 00 02 00 03
      // gives 256 high, 512 wide, 3 components.
      if (length < 8 || std::fread(sof, 1, 6, f) != 6) break;
      info->height = (sof[1] << 8) | sof[2];
      info->width = (sof[3] << 8) | sof[4];
      info->components = sof[5];
      if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) {
        *reason = "uses a JPEG coding a PDF reader does not show (lossless or arithmetic)";
        return false;
      }
      if (info->width <= 0 || info->height <= 0 || (info->components != 1 && info->components != 3)) {
        *reason = "has a frame of an unusable size or colour layout";
        return false;
      }
      return true;
    }
    if (std::fseek(f, length - 2, SEEK_CUR) != 0) break;
  }
  *reason = "has no JPEG frame (cut short or damaged)";
  return false;
}
