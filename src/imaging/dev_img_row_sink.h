#pragma once
// Where the rows of a composed picture go, top row first, band by band: the JPEG encoder in
// the program, a plain image file or a buffer in tests and benchmarks.
#include <cstddef>
#include <cstdint>
#include <string>

class IDevImgRowSink {
 public:
  virtual ~IDevImgRowSink() = default;
  virtual bool Begin(int width, int height) = 0;
  // rows: `count` rows of width * 3 bytes, blue-green-red, `stride` bytes apart.
  virtual bool WriteRows(const uint8_t* rows, std::ptrdiff_t stride, int count) = 0;
  virtual bool Finish() = 0;
  // Drops an unfinished picture (no partial output is left behind).
  virtual void Abort() = 0;
  virtual std::string ErrorText() const { return {}; }
};
