#pragma once
// Keeps the rows handed to it, so tests can look at a composed picture before encoding.
#include <cstring>
#include <vector>

#include "imaging/dev_img_row_sink.h"

class CCaptureRowSink : public IDevImgRowSink {
 public:
  bool Begin(int w, int h) override {
    ++begins;
    width = w;
    height = h;
    rows.clear();
    rows.reserve(static_cast<size_t>(w) * 3 * h);
    return true;
  }
  bool WriteRows(const uint8_t* data, std::ptrdiff_t stride, int count) override {
    ++bands;
    for (int i = 0; i < count; ++i) rows.insert(rows.end(), data + i * stride, data + i * stride + width * 3);
    return true;
  }
  bool Finish() override {
    finished = true;
    return static_cast<int>(rows.size()) == width * 3 * height;
  }
  void Abort() override { aborted = true; }

  const uint8_t* Row(int y) const { return rows.data() + static_cast<size_t>(y) * width * 3; }

  int width = 0, height = 0, begins = 0, bands = 0;
  bool finished = false, aborted = false;
  std::vector<uint8_t> rows;  // width * 3 bytes per row, no padding
};
