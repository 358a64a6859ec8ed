#pragma once
// How the core tells windows about events without knowing them: it posts a
// command number to an opaque target. The UI implements this with posted Qt
// events, handled later and in order on the UI thread, never inside Post().
#include <cstdint>

using PostTarget = const void*;  // identifies a window; nullptr means "nobody"

class ICommandPoster {
 public:
  virtual ~ICommandPoster() = default;
  virtual void Post(PostTarget target, std::uint32_t command) = 0;
  // On the UI thread: what other threads posted is queued for delivery now, so
  // a target about to be deleted takes its pending commands with it.
  virtual void Flush() {}
};
