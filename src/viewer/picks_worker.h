#pragma once
// Finds a run's picks on a thread of its own (the depth file's, else the record file picked),
// so that picking a long run never holds the UI thread. `ready` is called on the worker's thread
// once the result can be taken.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "picking/run_picks.h"

class CPicksWorker {
 public:
  CPicksWorker(std::string recordPath, std::function<void()> ready);
  ~CPicksWorker();  // stops the picking and waits for its thread
  CPicksWorker(const CPicksWorker&) = delete;
  CPicksWorker& operator=(const CPicksWorker&) = delete;

  // The result once, after `ready`; nothing before.
  std::optional<SRunPicks> Take();

 private:
  std::mutex m_mutex;
  std::optional<SRunPicks> m_result;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
