/*
 * Blocks the calling thread for the requested number of milliseconds.
 */
#include "device/waiter.h"

#include <chrono>
#include <thread>

void CSleepWaiter::WaitMs(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
