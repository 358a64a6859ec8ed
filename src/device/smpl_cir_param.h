#pragma once
// The sample circle: the circle on the ring along which the unit samples the wall for the developed
// image. The record belongs to the unit (the parameter unit holds it in host byte order); its
// colour and the geometry of its picture are in imaging/smpl_cir_geometry.h.
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/wire_fields.h"

// Six 16-bit words, 12 bytes (request 0x83, status bytes 68..79). Defaults: the unit's own circle.
struct SmplCirParam {
  static constexpr std::size_t kSize = 12;
  struct Field {
    static constexpr wire_fields::SField kStamp{0, 2}, kReserved{2, 2}, kFlag{4, 2}, kCentreX{6, 2},
        kCentreY{8, 2}, kDiameter{10, 2};
  };
  static constexpr std::array<wire_fields::SField, 6> kFields{
      Field::kStamp, Field::kReserved, Field::kFlag, Field::kCentreX, Field::kCentreY, Field::kDiameter};

  std::uint16_t stamp = 0;       // a changed value announces a new circle
  std::uint16_t reserved = 0;    // cleared when the record is taken from the unit
  std::uint16_t flag = 1;        // 0 or 1
  std::uint16_t centreX = 360;   // frame pixel column
  std::uint16_t centreY = 241;   // frame row
  std::uint16_t diameter = 400;  // pixels
  // The big-endian form the unit takes.
  void ToWire(std::uint8_t out[kSize]) const;
  // From a block already converted to host order (the status record's copy).
  static SmplCirParam FromHost(const std::uint8_t* in);
};
static_assert(sizeof(SmplCirParam) == 12);
static_assert(wire_fields::Tiles(SmplCirParam::kFields, 0, SmplCirParam::kSize));

// Range rule for a record taken from the unit: flag <= 1, 48 <= centre x <= 672,
// 48 <= centre y <= 434, 48 <= diameter <= 480.
bool SmplCirParamIsValid(const SmplCirParam& param);
