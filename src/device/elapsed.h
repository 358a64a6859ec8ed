#pragma once
#include <cstdint>

// Milliseconds from `since` to `now`; 0 if `now` lies before `since` (a time
// stamp taken by another path a moment later must not wrap around).
inline std::uint64_t ElapsedMs(std::uint64_t now, std::uint64_t since) {
  return now >= since ? now - since : 0;
}
