#pragma once
// Writes pictures as JPEG files on one worker thread, in the order they were
// queued, so the caller never waits for the encoder or the disk's syncs (a
// snapshot pressed during a run must not hold the 16 ms tick). Each picture is
// the caller's copy, handed over whole. Results are collected by the caller's
// thread; destruction writes what is still queued, so nothing is lost at exit.
//
//   CJpegWriteQueue queue;
//   const auto ticket = queue.Queue(std::move(picture), "/data/007_1.250.jpg");
//   ... later, on the same thread:
//   for (const auto& r : queue.TakeResults()) ...;   // r.ticket, r.path, r.saved
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imaging/di_bitmap.h"

class CJpegWriteQueue {
 public:
  struct SResult {
    std::uint64_t ticket = 0;
    std::string path;
    bool saved = false;
  };

  CJpegWriteQueue() = default;
  ~CJpegWriteQueue();
  CJpegWriteQueue(const CJpegWriteQueue&) = delete;
  CJpegWriteQueue& operator=(const CJpegWriteQueue&) = delete;

  // Queues `picture` for `path`; its ticket (from 1 up) names its result. A
  // null or empty picture is queued too and fails.
  std::uint64_t Queue(std::unique_ptr<RDIBitmap> picture, std::string path);
  // The results finished since the last call, in queue order.
  std::vector<SResult> TakeResults();
  // True while `path` is queued or being written (its file may not exist yet).
  bool IsPending(const std::string& path) const;
  // Blocks until everything queued so far is written.
  void WaitIdle();

 private:
  struct SJob {
    std::uint64_t ticket;
    std::unique_ptr<RDIBitmap> picture;
    std::string path;
  };
  void Work();
  static bool Write(const SJob& job);

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<SJob> m_jobs;
  std::multiset<std::string> m_pending;
  std::vector<SResult> m_results;
  std::uint64_t m_nextTicket = 1;
  bool m_busy = false;
  bool m_stopping = false;
  std::thread m_worker;  // started with the first picture
};
