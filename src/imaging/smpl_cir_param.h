#pragma once
// The sample circle: the circle on the ring along which the unit samples the wall for the developed
// image. Its record belongs to the unit (held by the parameter unit in host byte order); this header
// gives the record, its colour index and the geometry of its picture.
#include <cstddef>
#include <cstdint>

// Six 16-bit words, 12 bytes (request 0x83, status bytes 68..79). Defaults: the unit's own circle.
struct SmplCirParam {
  static constexpr std::size_t kSize = 12;
  std::uint16_t stamp = 0;       // a changed value announces a new circle
  std::uint16_t reserved = 0;    // cleared when the record is taken from the unit
  std::uint16_t flag = 1;        // 0 or 1
  std::uint16_t centreX = 360;   // frame pixel column
  std::uint16_t centreY = 241;   // frame row
  std::uint16_t diameter = 400;  // pixels
  // The big-endian form the unit takes.
  void ToWire(std::uint8_t out[kSize]) const;
};
static_assert(sizeof(SmplCirParam) == 12);

// Range rule for a record taken from the unit: flag <= 1, 48 <= centre x <= 672,
// 48 <= centre y <= 434, 48 <= diameter <= 480.
bool SmplCirParamIsValid(const SmplCirParam& param);

// Circle colour index 8-15 to a COLORREF colour (0x00BBGGRR); any other index gives black.
std::uint32_t SmplCirColourFromIndex(int index);
// A COLORREF colour back to its index; a colour not in the table gives 8.
int SmplCirIndexFromColour(std::uint32_t colour);

struct SmplCirRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SmplCirRect&) const = default;
};

// The circle's box in display coordinates. `display` is the picture area; (centreX, centreY) the
// display point that frame column 360 and row 241 map to. Frame columns shrink by 640/720 to ring
// columns; integer arithmetic truncating toward zero.
SmplCirRect SmplCirEllipseBox(const SmplCirParam& param, const SmplCirRect& display, int centreX, int centreY);
