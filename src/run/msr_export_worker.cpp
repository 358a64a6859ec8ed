/*
 * Start builds the task on the caller's thread and runs it on a single worker thread. The worker
 * publishes its percent, its failure text and the finished and busy flags. The caller polls
 * TakeFinished, which joins the thread and hands over the failure text.
 */
#include "run/msr_export_worker.h"

CMsrExportWorker::CMsrExportWorker(Prepare prepare) : m_prepare(std::move(prepare)) {}

CMsrExportWorker::~CMsrExportWorker() { Wait(); }

bool CMsrExportWorker::Start(const std::string& recordPath, const std::optional<SRunLosses>& losses) {
  if (m_busy.load() || !m_prepare) return false;
  // Assigning to a std::thread that is still joinable terminates the program, so the ended thread
  // is joined first.
  Wait();  // joins the thread of an earlier export that has ended
  Task task = m_prepare(recordPath, losses);
  if (!task) return false;
  m_percent = 0;
  m_finished = false;
  m_busy = true;
  m_thread = std::thread([this, task = std::move(task)] {
    const std::string failure = task([this](int done, int total) {
      // The product is taken in long long, so done * 100 cannot overflow int.
      if (total > 0) m_percent = static_cast<int>(static_cast<long long>(done) * 100 / total);
    });
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // The string is not atomic, so it is written under the lock that TakeFinished reads it
      // under.
      m_failure = failure;
    }
    m_percent = 100;
    // The failure is stored before m_finished is set, so a caller that sees finished also sees the
    // failure.
    m_finished = true;
    m_busy = false;
  });
  return true;
}

bool CMsrExportWorker::TakeFinished(std::string* failure) {
  if (!m_finished.load()) return false;
  // The thread is joined before the flag is cleared and the failure read, which leaves the next
  // Start with nothing to join.
  Wait();
  m_finished = false;
  std::lock_guard<std::mutex> guard(m_lock);
  if (failure != nullptr) *failure = m_failure;
  return true;
}

void CMsrExportWorker::Wait() {
  if (m_thread.joinable()) m_thread.join();
}
