#pragma once
// A record's byte layout as a table of fields (offset and width). The same
// table names the fields its readers and writers use and gives the words that
// the in-place byte-order conversion swaps, so the two cannot drift apart.
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/byte_order.h"

namespace wire_fields {

struct SField {
  std::size_t offset = 0;
  std::size_t width = 0;  // 1 (travels unchanged), 2 or 4 bytes
};

// A sub-record's table placed at `base` inside a larger record.
template <std::size_t N>
constexpr std::array<SField, N> Placed(const std::array<SField, N>& fields, std::size_t base) {
  std::array<SField, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = {fields[i].offset + base, fields[i].width};
  return out;
}

template <std::size_t... N>
constexpr std::array<SField, (N + ...)> Joined(const std::array<SField, N>&... parts) {
  std::array<SField, (N + ...)> out{};
  std::size_t at = 0;
  ((void)[&] { for (const SField& f : parts) out[at++] = f; }(), ...);
  return out;
}

// The fields follow each other without gap or overlap from `begin` to `end`,
// each 1, 2 or 4 bytes wide: every byte of the span is described once.
template <std::size_t N>
constexpr bool Tiles(const std::array<SField, N>& fields, std::size_t begin, std::size_t end) {
  std::size_t at = begin;
  for (const SField& f : fields) {
    if (f.offset != at || (f.width != 1 && f.width != 2 && f.width != 4)) return false;
    at += f.width;
  }
  return at == end;
}

// Big-endian <-> host order in place, field by field; single bytes stay.
template <std::size_t N>
void Convert(std::uint8_t* block, const std::array<SField, N>& fields) {
  for (const SField& f : fields) {
    if (f.width == 2) byte_order::Swap16(block + f.offset);
    if (f.width == 4) byte_order::Swap32(block + f.offset);
  }
}

// Host-order access to one field of a converted block.
inline std::uint8_t Get8(const std::uint8_t* block, SField f) { return block[f.offset]; }
inline std::uint16_t Get16(const std::uint8_t* block, SField f) { return byte_order::LoadHost16(block + f.offset); }
inline std::uint32_t Get32(const std::uint8_t* block, SField f) { return byte_order::LoadHost32(block + f.offset); }
inline void Put8(std::uint8_t* block, SField f, std::uint8_t v) { block[f.offset] = v; }
inline void Put16(std::uint8_t* block, SField f, std::uint16_t v) { byte_order::StoreHost16(block + f.offset, v); }
inline void Put32(std::uint8_t* block, SField f, std::uint32_t v) { byte_order::StoreHost32(block + f.offset, v); }

}  // namespace wire_fields
