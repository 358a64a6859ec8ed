/*
 * Runs LoadRunPicks for one record on its own thread, stores the result under a mutex and calls
 * ready from that thread; the destructor asks it to stop through m_stop and then waits.
 */
#include "viewer/picks_worker.h"

#include <utility>

CPicksWorker::CPicksWorker(std::string recordPath, std::function<void()> ready) {
  m_thread = std::thread([this, path = std::move(recordPath), ready = std::move(ready)] {
    SRunPicks found = LoadRunPicks(path, &m_stop);
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_result = std::move(found);
    }
    if (ready) ready();
  });
}

CPicksWorker::~CPicksWorker() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

std::optional<SRunPicks> CPicksWorker::Take() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  std::optional<SRunPicks> result = std::move(m_result);
  // The reset is explicit because a moved-from optional still holds a value; a second Take gets
  // none.
  m_result.reset();
  return result;
}
