#pragma once
// Base of the three device units: their scheduler operations and the command
// exchange every unit uses (control request with its acknowledge word, data
// block to 0x01, reply from 0x81).
#include <cstddef>
#include <cstdint>

class CLinkContext;
class CUsbPollingProc;

class CUnitUsbCtl {
 public:
  explicit CUnitUsbCtl(CLinkContext& context);
  virtual ~CUnitUsbCtl() = default;
  CUnitUsbCtl(const CUnitUsbCtl&) = delete;
  CUnitUsbCtl& operator=(const CUnitUsbCtl&) = delete;

  // Writes the unit's entry of the scheduler table.
  virtual void Attach(CUsbPollingProc& scheduler) = 0;
  // Forget what the unit learnt over the link (parameter unit only).
  virtual void ResetLink() {}

  // Scheduler operations; `now` is the step time.
  virtual void Notify(std::uint64_t now, std::uint32_t parameter, int oldMode, int newMode) = 0;
  virtual int Poll(std::uint64_t now, int mode) = 0;
  virtual void RunStep(std::uint64_t now, std::uint32_t budgetMs) = 0;

 protected:
  // Outcome of one command exchange.
  struct SExchange {
    bool requestOk = false;     // the control request went through
    std::uint16_t ack = 0xFFFF; // acknowledge word (big-endian on the wire)
    bool delivered = false;     // ack 0, data written and the whole reply read
  };
  // Request `code`; on acknowledge 0 write `data` (if any) to 0x01 and read
  // `replyLength` bytes (if any) from 0x81. A short reply counts as failed.
  SExchange Exchange(std::uint8_t code, const std::uint8_t* data, std::size_t dataLength,
                     std::uint8_t* reply, std::size_t replyLength);
  // Control request alone; true with the acknowledge word when it went through.
  bool RequestAck(std::uint8_t code, std::uint16_t& ack);

  bool UnitReady() const;
  bool DeviceOpen() const;

  CLinkContext& m_ctx;
};
