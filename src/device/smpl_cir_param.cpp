#include "device/smpl_cir_param.h"

bool SmplCirParamIsValid(const SmplCirParam& p) {
  return p.flag <= 1 && p.centreX >= 48 && p.centreX <= 672 && p.centreY >= 48 && p.centreY <= 434 &&
         p.diameter >= 48 && p.diameter <= 480;
}

void SmplCirParam::ToWire(std::uint8_t out[kSize]) const {
  const std::uint16_t words[6] = {stamp, reserved, flag, centreX, centreY, diameter};
  for (int i = 0; i < 6; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
    out[2 * i + 1] = static_cast<std::uint8_t>(words[i] & 0xFF);
  }
}
