#pragma once
// Writes every transfer as one JSON object per line:
//   {"t":12,"op":"ctrl","req":16,"len":2,"n":2,"ok":true,"data":"0000"}
// t is ms since the simulated unit started; "req" for control requests, "ep"
// for the others; "data" is the lower-case hex of the bytes moved when at most
// 64 moved (the acknowledge word for ctrl), else "head" holds the first 64.
// Each line is flushed as it is written, so an interrupted run leaves a
// complete trace up to that moment.
#include <cstdio>
#include <string>

#include "sim/sim_transfer.h"

class CSimTrace final : public ISimTransferObserver {
 public:
  CSimTrace() = default;
  ~CSimTrace() override;
  CSimTrace(const CSimTrace&) = delete;
  CSimTrace& operator=(const CSimTrace&) = delete;

  // Creates (truncates) the file; false when it cannot be written.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_file != nullptr; }
  void Close();
  // False once a write failed (full disk, vanished folder); tracing then stops.
  bool Healthy() const { return m_healthy; }

  void OnTransfer(const CSimTransfer& transfer) override;

  // The line for one transfer, without the newline; returns its length. buffer must hold kLineMax.
  static constexpr std::size_t kLineMax = 320;
  static std::size_t Format(const CSimTransfer& transfer, char* buffer);

 private:
  std::FILE* m_file = nullptr;
  bool m_healthy = true;
};
