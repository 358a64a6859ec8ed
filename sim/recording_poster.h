#pragma once
// The poster of tests and benchmarks: keeps every posted command with the
// clock's time instead of delivering it.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/command_poster.h"

class CRecordingPoster final : public ICommandPoster {
 public:
  struct SPost {
    PostTarget target;
    std::uint32_t command;
    std::uint64_t time;
    bool operator==(const SPost&) const = default;
  };

  explicit CRecordingPoster(const IClock& clock) : m_clock(clock) {}
  void Post(PostTarget target, std::uint32_t command) override {
    if (recording) posts.push_back({target, command, m_clock.NowMs()});
    if (onPost) onPost(target, command);
  }
  std::vector<std::uint64_t> TimesOf(PostTarget target, std::uint32_t command) const {
    std::vector<std::uint64_t> times;
    for (const SPost& p : posts)
      if (p.target == target && p.command == command) times.push_back(p.time);
    return times;
  }
  int Count(PostTarget target, std::uint32_t command) const {
    return static_cast<int>(TimesOf(target, command).size());
  }

  std::vector<SPost> posts;
  bool recording = true;  // off for long benchmark runs
  // Called inside Post, as a window's handler would be if posting were a call.
  std::function<void(PostTarget, std::uint32_t)> onPost;

 private:
  const IClock& m_clock;
};
