#pragma once
// The unit and the record file speak big-endian. Blocks for the unit are built
// in host order and converted field by field just before sending; replies are
// converted in place after receiving. These helpers do the per-field work for
// the device link, the record file and the simulated unit alike.
#include <bit>
#include <cstdint>
#include <cstring>

namespace byte_order {

inline std::uint16_t LoadBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t LoadBe32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}
inline std::int32_t LoadBeS32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadBe32(p)); }
inline void StoreBe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void StoreBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Host-order fields inside a byte block (after conversion the block holds
// native integers at their offsets, possibly unaligned).
inline std::uint16_t LoadHost16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::uint32_t LoadHost32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StoreHost16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void StoreHost32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }

// In-place conversion between big-endian and host order; the same operation
// serves both directions.
inline void Swap16(std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
  }
}
inline void Swap32(std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint8_t t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
  }
}

}  // namespace byte_order
