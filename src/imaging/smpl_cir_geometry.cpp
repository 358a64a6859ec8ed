/*
 * Maps the sample circle's colour index to and from a COLORREF colour, and places the circle's
 * square bounding box on the display.
 */
#include "imaging/smpl_cir_geometry.h"

#include <array>

namespace {

constexpr int kFirstColourIndex = 8;
constexpr std::array<std::uint32_t, 8> kCircleColours = {
    0x000000,  // 8 black
    0xFF0000,  // 9 blue
    0x00FF00,  // 10 green
    0xFFFF00,  // 11 cyan
    0x0000FF,  // 12 red
    0xFF00FF,  // 13 magenta
    0x00FFFF,  // 14 yellow
    0xFFFFFF,  // 15 white
};

}  // namespace

std::uint32_t SmplCirColourFromIndex(int index) {
  const int slot = index - kFirstColourIndex;
  // An index outside 8-15 falls back to black.
  if (slot < 0 || slot >= static_cast<int>(kCircleColours.size())) return 0x000000;
  return kCircleColours[static_cast<std::size_t>(slot)];
}

int SmplCirIndexFromColour(std::uint32_t colour) {
  for (std::size_t slot = 0; slot < kCircleColours.size(); ++slot) {
    if (kCircleColours[slot] == colour) return kFirstColourIndex + static_cast<int>(slot);
  }
  // The first matching slot wins. A colour that is not in the table gives index 8, the black
  // entry.
  return kFirstColourIndex;
}

SmplCirRect SmplCirEllipseBox(const SmplCirParam& param, const SmplCirRect& display, int centreX, int centreY) {
  const int x = param.centreX;
  const int y = param.centreY;
  const int d = param.diameter;
  // For centreX 720: (720 - 360) * 640 / 720 = 320. For 48: -312 * 640 / 720 = -277.33, which
  // truncates to -277.
  const int dx = (x - 360) * 640 / 720;
  const int dy = y - 241;
  SmplCirRect box;
  // An odd diameter loses half a pixel to d / 2, but right - left is always exactly d.
  box.left = display.left + centreX + dx - d / 2;
  box.top = display.top + centreY + dy - d / 2;
  box.right = box.left + d;
  box.bottom = box.top + d;
  return box;
}
