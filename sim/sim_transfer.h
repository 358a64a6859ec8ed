#pragma once
// One transfer between the host and the simulated unit, as an observer sees it.
#include <cstddef>
#include <cstdint>

enum class ESimOp : std::uint8_t { Control, Out, In, Reset };

struct CSimTransfer {
  std::uint64_t timeMs = 0;  // ms since the simulated unit started
  ESimOp op = ESimOp::Control;
  std::uint8_t code = 0;     // request code (Control) or endpoint address (otherwise)
  std::size_t length = 0;    // bytes asked for
  std::size_t moved = 0;     // bytes moved
  bool ok = false;
  const std::uint8_t* data = nullptr;  // the bytes moved (the acknowledge word for Control)
};

class ISimTransferObserver {
 public:
  virtual ~ISimTransferObserver() = default;
  // Called after every transfer; data is valid only during the call.
  virtual void OnTransfer(const CSimTransfer& transfer) = 0;
};
