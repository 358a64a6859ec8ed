#pragma once
// Conversion of one captured camera frame into the 640 x 482 ring bitmap.
//
// A frame is 482 rows of 720 pixels of 4 bytes (byte 0 red, byte 1 unused, byte 2 blue, byte 3 green),
// first row at the top, rows 2,880 bytes apart from the start of the frame buffer; a frame buffer is
// 1,388,164 bytes (the rows plus a 4-byte trailer).
#include <cstddef>
#include <cstdint>
#include <span>

class RDIBmpCore;

inline constexpr int kFrameWidth = 720;
inline constexpr int kFrameHeight = 482;
inline constexpr int kFrameBytesPerPixel = 4;
inline constexpr int kFrameRowBytes = kFrameWidth * kFrameBytesPerPixel;
inline constexpr std::size_t kFramePixelBytes = static_cast<std::size_t>(kFrameRowBytes) * kFrameHeight;
inline constexpr std::size_t kFrameBufferBytes = 1'388'164;
inline constexpr int kRingWidth = 640;
inline constexpr int kRingHeight = kFrameHeight;

// The newest complete frame of the three capture buffers is the one before the write index.
constexpr int LatestFrameBuffer(int writeIndex) { return writeIndex == 0 ? 2 : writeIndex - 1; }

// Fills the ring bitmap from the frame: ring row y from frame row y, ring column i from the frame
// pixel of column-table entry i. Returns false (and leaves the ring as it was) when the frame holds
// fewer than 482 full rows or the ring is not a 640 x 482 image. Allocates nothing.
bool FrameToRingBitmap(std::span<const std::uint8_t> frame, RDIBmpCore& ring);
