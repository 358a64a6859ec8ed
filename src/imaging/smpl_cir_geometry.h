#pragma once
// How the sample circle is shown: its colour index and the box of its picture on the live square.
#include <cstdint>

#include "device/smpl_cir_param.h"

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
