/*
 * Writes pictures to JPEG files on one worker thread, started by the first Queue call. Queue files
 * a job under a ticket and marks its path pending. Work writes jobs in order outside the lock, and
 * each outcome goes into a result list that TakeResults hands over. The destructor lets the worker
 * finish every queued job before joining it.
 */
#include "imaging/jpeg_write_queue.h"

#include <system_error>

#include "imaging/dib_bmp_file_jpeg.h"

CJpegWriteQueue::~CJpegWriteQueue() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

std::uint64_t CJpegWriteQueue::Queue(std::unique_ptr<RDIBitmap> picture, std::string path) {
  std::uint64_t ticket;
  {
    std::lock_guard lock(m_mutex);
    ticket = m_nextTicket++;
    m_pending.insert(path);
    m_jobs.push_back({ticket, std::move(picture), std::move(path)});
    if (!m_worker.joinable()) {
      try {
        m_worker = std::thread(&CJpegWriteQueue::Work, this);
      } catch (const std::system_error&) {
        // No thread to be had: the picture is written here instead of lost.
        SJob job = std::move(m_jobs.back());
        m_jobs.pop_back();
        // The write runs on the caller's thread with the lock held, and its result is recorded
        // like a worker result.
        const bool saved = Write(job);
        m_pending.erase(m_pending.find(job.path));
        m_results.push_back({job.ticket, std::move(job.path), saved});
        return ticket;
      }
    }
  }
  // The notification is sent after the lock is released, so the worker can take the job at once.
  m_wake.notify_one();
  return ticket;
}

bool CJpegWriteQueue::Write(const SJob& job) {
  // A missing or empty picture counts as a failed save and touches no file.
  return job.picture != nullptr && job.picture->HasImage() && RDIBmpFileJpeg().Write(*job.picture, job.path.c_str());
}

std::vector<CJpegWriteQueue::SResult> CJpegWriteQueue::TakeResults() {
  std::lock_guard lock(m_mutex);
  std::vector<SResult> results;
  results.swap(m_results);
  return results;
}

bool CJpegWriteQueue::IsPending(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  return m_pending.contains(path);
}

void CJpegWriteQueue::WaitIdle() {
  std::unique_lock lock(m_mutex);
  // m_busy covers the job already taken off the queue, so WaitIdle also waits for the write in
  // progress.
  m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void CJpegWriteQueue::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    // Everything queued is written before the thread ends.
    m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
    // There are no jobs here only when stopping, since otherwise the wait returns with a job.
    if (m_jobs.empty()) return;
    SJob job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_busy = true;
    // The lock is dropped during the write, so Queue, TakeResults and IsPending do not wait on the
    // disk.
    lock.unlock();
    const bool saved = Write(job);
    // The picture is freed before the lock is taken again.
    job.picture.reset();
    lock.lock();
    // The file has its name before the path stops counting as pending.
    m_pending.erase(m_pending.find(job.path));
    m_results.push_back({job.ticket, std::move(job.path), saved});
    m_busy = false;
    if (m_jobs.empty()) m_idle.notify_all();
  }
}
