/*
 * Converts the sample circle between its host-order record and the unit's big-endian block, and
 * checks a received record against fixed ranges.
 */
#include "device/smpl_cir_param.h"

bool SmplCirParamIsValid(const SmplCirParam& p) {
  // For example, the default circle (flag 1, centre 360,241, diameter 400) passes, while a
  // diameter of 40 or a flag of 2 fails.
  return p.flag <= 1 && p.centreX >= 48 && p.centreX <= 672 && p.centreY >= 48 && p.centreY <= 434 &&
         p.diameter >= 48 && p.diameter <= 480;
}

void SmplCirParam::ToWire(std::uint8_t out[kSize]) const {
  using wire_fields::Put16;
  Put16(out, Field::kStamp, stamp);
  Put16(out, Field::kReserved, reserved);
  Put16(out, Field::kFlag, flag);
  Put16(out, Field::kCentreX, centreX);
  Put16(out, Field::kCentreY, centreY);
  Put16(out, Field::kDiameter, diameter);
  // Fields are first stored in host order, then the whole block is swapped in one pass using the
  // same table.
  wire_fields::Convert(out, kFields);
}

SmplCirParam SmplCirParam::FromHost(const std::uint8_t* in) {
  using wire_fields::Get16;
  SmplCirParam p;
  p.stamp = Get16(in, Field::kStamp);
  p.reserved = Get16(in, Field::kReserved);
  p.flag = Get16(in, Field::kFlag);
  p.centreX = Get16(in, Field::kCentreX);
  p.centreY = Get16(in, Field::kCentreY);
  p.diameter = Get16(in, Field::kDiameter);
  return p;
}
