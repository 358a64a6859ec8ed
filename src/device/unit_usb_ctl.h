#pragma once
// Base of the three device units: their scheduler operations and the command
// exchange every unit uses (control request with its acknowledge word, data
// block to the command endpoint, reply from the reply endpoint). A unit
// reaches the unit through the holder's IUnitTransfers and its scheduler
// through ILinkScheduler, handed over when the scheduler binds it.
#include <cstddef>
#include <cstdint>

#include "device/link_scheduler.h"
#include "device/unit_transfers.h"

class CLinkContext;

class CUnitUsbCtl {
 public:
  CUnitUsbCtl(CLinkContext& context, IUnitTransfers& transfers);
  virtual ~CUnitUsbCtl() = default;
  CUnitUsbCtl(const CUnitUsbCtl&) = delete;
  CUnitUsbCtl& operator=(const CUnitUsbCtl&) = delete;

  // Called by the scheduler when it binds the unit at start-up.
  virtual void Bind(ILinkScheduler& scheduler) { m_scheduler = &scheduler; }
  // Forget what the unit learnt over the link (parameter unit only).
  virtual void ResetLink() {}

  // Scheduler operations; `now` is the step time.
  virtual void Notify(std::uint64_t now, std::uint32_t parameter, ELinkMode oldMode,
                      ELinkMode newMode) = 0;
  virtual int Poll(std::uint64_t now, ELinkMode mode) = 0;
  virtual void RunStep(std::uint64_t now, std::uint32_t budgetMs) = 0;

 protected:
  // Outcome of one command exchange.
  struct SExchange {
    bool requestOk = false;     // the control request went through
    std::uint16_t ack = 0xFFFF; // acknowledge word (big-endian on the wire)
    bool delivered = false;     // ack 0, data written and the whole reply read
  };
  // Request `code`; on acknowledge 0 write `data` (if any) to the command
  // endpoint and read `replyLength` bytes (if any) from the reply endpoint.
  // A short reply counts as failed.
  SExchange Exchange(std::uint8_t code, const std::uint8_t* data, std::size_t dataLength,
                     std::uint8_t* reply, std::size_t replyLength);
  // Control request alone; true with the acknowledge word when it went through.
  bool RequestAck(std::uint8_t code, std::uint16_t& ack);

  bool UnitReady() const;
  bool DeviceOpen() const { return m_transfers.HasValidHandle(); }
  // The scheduler's mode; Idle before binding.
  ELinkMode SchedulerMode() const { return m_scheduler != nullptr ? m_scheduler->Mode() : ELinkMode::Idle; }

  CLinkContext& m_ctx;
  IUnitTransfers& m_transfers;
  ILinkScheduler* m_scheduler = nullptr;
};
