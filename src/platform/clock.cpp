/*
 * Reads std::chrono::steady_clock and truncates its count to whole milliseconds.
 */
#include "platform/clock.h"

#include <chrono>

std::uint64_t CSteadyClock::NowMs() const {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
