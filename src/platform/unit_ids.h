#pragma once
// How the unit is recognised and reached on USB: its identifiers, the model
// code its identity request answers with, and its endpoints.
#include <cstdint>

inline constexpr std::uint16_t kUnitVendorId = 0x1F1F;
inline constexpr std::uint16_t kUnitProductId = 0x1FF1;
inline constexpr std::uint16_t kUnitModelCode = 0x0768;

namespace unit_endpoint {
inline constexpr std::uint8_t kCommandOut = 0x01;  // request data blocks, capture requests
inline constexpr std::uint8_t kOut02 = 0x02;
inline constexpr std::uint8_t kOut04 = 0x04;
inline constexpr std::uint8_t kReplyIn = 0x81;     // command replies
inline constexpr std::uint8_t kDataIn = 0x86;      // status records, frame pieces
inline constexpr std::uint8_t kIn88 = 0x88;
}  // namespace unit_endpoint
