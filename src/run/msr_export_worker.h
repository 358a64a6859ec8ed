#pragma once
// Runs the developed-image export of a finished run on a worker thread, so
// the 16 ms tick and the screen go on while a long run is encoded. The caller
// prepares the task on its own thread (taking the view's axis and font
// there); the task then runs alone on the worker. One export at a time.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "run/msr_run_export.h"

class CMsrExportWorker final : public IMsrRunExport {
 public:
  using Progress = std::function<void(int done, int total)>;
  // Runs on the worker; returns the reason of a failure, empty on success.
  using Task = std::function<std::string(const Progress& progress)>;
  // Runs on the caller's thread in Start; an empty task refuses the start.
  using Prepare =
      std::function<Task(const std::string& recordPath, const std::optional<SRunLosses>& losses)>;

  explicit CMsrExportWorker(Prepare prepare);
  // Lets a running export finish: a JPEG is never left half made.
  ~CMsrExportWorker() override;
  CMsrExportWorker(const CMsrExportWorker&) = delete;
  CMsrExportWorker& operator=(const CMsrExportWorker&) = delete;

  bool Start(const std::string& recordPath, const std::optional<SRunLosses>& losses) override;
  bool Busy() const override { return m_busy.load(); }
  int Percent() const override { return m_percent.load(); }
  bool TakeFinished(std::string* failure) override;
  void Wait() override;

 private:
  Prepare m_prepare;
  std::thread m_thread;
  std::atomic<bool> m_busy{false};
  std::atomic<bool> m_finished{false};
  std::atomic<int> m_percent{0};
  std::mutex m_lock;
  std::string m_failure;
};
