/*
 * Runs the parameter unit's command channel in the mode the scheduler selects. In UnitInit mode,
 * Poll advances a five-step initialisation by at most one exchange per call, with timed waits
 * between exchanges. Its final call posts completion and returns 1, which makes the scheduler
 * switch to Polling. In Polling mode, each command fills one request slot and asks the scheduler
 * for an immediate parameter poll, which performs the exchange synchronously. In Run mode, motion
 * commands are queued and RunStep sends one per step. An owed stop is kept in wire form, survives
 * mode changes and goes out ahead of any polled request.
 */
#include "device/unit_usb_prm.h"

#include <cstring>

#include "device/byte_order.h"
#include "device/elapsed.h"
#include "device/link_context.h"
#include "platform/command_ids.h"
#include "device/status_record.h"
#include "device/waiter.h"
#include "platform/unit_ids.h"

CUnitUsbPrm::CUnitUsbPrm(CLinkContext& context, IUnitTransfers& transfers)
    : CUnitUsbCtl(context, transfers),
      m_statusStaging(new std::uint8_t[status_record::kBufferSize]()) {}

void CUnitUsbPrm::Bind(ILinkScheduler& scheduler) {
  CUnitUsbCtl::Bind(scheduler);
  // A new scheduler starts with an empty queue, so no command queued under an earlier binding is
  // sent.
  m_queue.Clear();
}

void CUnitUsbPrm::ResetLink() {
  sampleCircle.stamp = 0;
  circleWords[0] = 0;
  m_ctx.link.viewFlags = 3;
}

void CUnitUsbPrm::Notify(std::uint64_t now, std::uint32_t, ELinkMode oldMode, ELinkMode newMode) {
  // A stop not yet sent is kept: leaving the run must not leave the winch driving.
  const CCtlCmdCue::SEntry* front = m_queue.Front();
  // Only the front entry is examined. Its wire bytes must be copied into the owed stop before the
  // Clear below discards the queue.
  if (oldMode == ELinkMode::Run && front != nullptr && front->stop) OweStopWire(front->data);
  // A command queued in one run must never move the winch in another.
  if (oldMode == ELinkMode::Run || newMode == ELinkMode::Run) m_queue.Clear();
  // The exchange inside still needs a matched, ready and open unit; otherwise the stop stays owed
  // for a later parameter poll.
  if (oldMode == ELinkMode::Run || newMode == ELinkMode::Polling) SendOwedStop();
  // Only a matched, open unit is initialised; otherwise the pending step flags stay as they were.
  if (newMode == ELinkMode::UnitInit && m_ctx.link.unitMatched && DeviceOpen()) {
    RestartInitialisation(now);
  }
}

int CUnitUsbPrm::Poll(std::uint64_t now, ELinkMode mode) {
  // Nonzero only once no initialisation step is pending, which ends UnitInit mode.
  if (mode == ELinkMode::UnitInit) return RunInitialisationStep(now);
  if (mode == ELinkMode::Polling) {
    SendOwedStop();
    ExecuteRequest();
  }
  return 0;
}

void CUnitUsbPrm::OweStop(const SMotionCommand& stop) {
  std::uint8_t wire[SMotionCommand::kSize];
  stop.ToWire(wire);
  OweStopWire(wire);
}

void CUnitUsbPrm::OweStopWire(const std::uint8_t* wire) {
  std::memcpy(m_owedStop, wire, sizeof m_owedStop);
  m_stopOwed = true;
}

void CUnitUsbPrm::SendOwedStop() {
  // An owed stop blocked by any of these conditions stays owed; the next poll tries it again.
  if (!m_stopOwed || !m_ctx.link.unitMatched || !UnitReady() || !DeviceOpen()) return;
  std::uint8_t reply[2];
  const SExchange x = Exchange(request_code::kMotion, m_owedStop, sizeof m_owedStop, reply, 2);
  if (!x.delivered) return;  // tried again at the next poll
  m_stopOwed = false;
  // Also settles StopDelivery, so SendStopAndWait stops waiting on a stop that was queued and then
  // carried over as owed.
  m_stopDelivery = EStopDelivery::Delivered;
}

// ---- initialisation sequence (UnitInit mode, one action per tick) ----

void CUnitUsbPrm::RestartInitialisation(std::uint64_t now) {
  // Every step becomes pending again, so a restart caused by the identity step also repeats the
  // link check.
  for (int step = 0; step < kStepCount; ++step) {
    m_pending[step] = true;
    m_done[step] = false;
  }
  m_retries = 0;
  m_initComplete = false;
  // Cleared so a previous unit's identity is never read as this one's.
  for (std::uint16_t& word : m_ctx.link.identity) word = 0;
  m_wait10 = false;
  m_wait5 = false;
  // The sequence begins after a 500 ms wait. The shorter waits are cleared so that only this wait
  // gates the first exchange.
  StartWait(m_wait500Since, m_wait500, now);
}

void CUnitUsbPrm::StartWait(std::uint64_t& waitSince, bool& waitFlag, std::uint64_t now) {
  waitFlag = true;
  waitSince = now;
}

// Returns true while any wait runs, and the caller then skips its exchange. Only one wait is
// checked per call, in the order 500, 10, 5 ms. The call that sees a wait expire still returns
// true, so the next exchange comes a tick later.
bool CUnitUsbPrm::CheckWaits(std::uint64_t now) {
  if (m_wait500) {
    if (ElapsedMs(now, m_wait500Since) >= kRestartWaitMs) {
      m_wait500 = false;
      m_retries = 0;
    }
    return true;
  }
  if (m_wait10) {
    if (ElapsedMs(now, m_wait10Since) >= kRetryWaitMs) m_wait10 = false;
    return true;
  }
  if (m_wait5) {
    if (ElapsedMs(now, m_wait5Since) >= kStepWaitMs) m_wait5 = false;
    return true;
  }
  return false;
}

// A step abandoned with done false gets no 5 ms spacing, so the next step may run on the following
// tick.
void CUnitUsbPrm::FinishStep(Step step, bool done, std::uint64_t now) {
  m_pending[step] = false;
  m_done[step] = done;
  // Every step starts with its own three tries.
  m_retries = 0;
  if (done) StartWait(m_wait5Since, m_wait5, now);
}

void CUnitUsbPrm::FailOptionalStep(Step step, std::uint64_t now) {
  ++m_retries;
  // Example: with kMaxRetries 3, failures 1 and 2 each wait 10 ms, and the third abandons the step
  // as not done.
  if (m_retries < kMaxRetries) {
    StartWait(m_wait10Since, m_wait10, now);
  } else {
    FinishStep(step, false, now);
  }
}

int CUnitUsbPrm::RunInitialisationStep(std::uint64_t now) {
  if (CheckWaits(now)) return 0;
  // Zeroed so that bytes the unit does not send read as 0.
  std::uint8_t reply[SEncoderState::kSize] = {};

  // Steps are tried in enum order, and each block returns after one exchange, so a tick sends at
  // most one request.
  if (m_pending[kLinkCheck]) {
    const SExchange x = Exchange(request_code::kLinkCheck, nullptr, 0, reply, 2);
    if (x.delivered && byte_order::LoadBe16(reply) == 0) {
      FinishStep(kLinkCheck, true, now);
    } else {
      StartWait(m_wait10Since, m_wait10, now);  // no limit: the link check is retried for ever
    }
    return 0;
  }

  if (m_pending[kIdentity]) {
    const SExchange x = Exchange(request_code::kIdentity, nullptr, 0, reply, 6);
    if (x.delivered) {
      std::uint16_t* identity = m_ctx.link.identity;
      for (int i = 0; i < 3; ++i) identity[i] = byte_order::LoadBe16(reply + 2 * i);
      // A zero model word is rejected as well as a mismatch; either restarts the whole sequence
      // behind the 500 ms wait.
      if (identity[1] != 0 && identity[1] == kUnitModelCode) {
        FinishStep(kIdentity, true, now);
        // Set only after a matching identity; a later failed optional step does not clear it.
        m_ctx.link.unitReady = true;
      } else {
        RestartInitialisation(now);  // not our unit: try again every 500 ms
      }
    } else if (++m_retries < kMaxRetries) {
      StartWait(m_wait10Since, m_wait10, now);
    } else {
      RestartInitialisation(now);
    }
    return 0;
  }

  if (m_pending[kPrepare]) {
    std::uint16_t ack = 0;
    if (RequestAck(request_code::kPrepare, ack) && ack == 0) {
      FinishStep(kPrepare, true, now);
    } else {
      FailOptionalStep(kPrepare, now);
    }
    return 0;
  }

  if (m_pending[kMeasurementReset]) {
    // Works on a copy, so the shared measurementBlock keeps its run word while the unit is told to
    // stop measuring.
    SMsrCtlBlock block = measurementBlock;
    block.runWord = 0;
    std::uint8_t wire[SMsrCtlBlock::kSize];
    block.ToWire(wire);
    const SExchange x = Exchange(request_code::kMeasurementControl, wire, sizeof wire, reply, 2);
    if (x.delivered && byte_order::LoadBe16(reply) == 0) {
      FinishStep(kMeasurementReset, true, now);
    } else {
      FailOptionalStep(kMeasurementReset, now);
    }
    return 0;
  }

  if (m_pending[kDepthSetting]) {
    SDepthBlock block = initialDepthBlock;
    // The initial-setting flag goes only on the copy; initialDepthBlock itself is unchanged.
    block.flags = SDepthBlock::kInitialSetting;
    std::uint8_t wire[SDepthBlock::kSize];
    block.ToWire(wire);
    const SExchange x = Exchange(request_code::kDepth, wire, sizeof wire, reply, 2);
    if (x.delivered && byte_order::LoadBe16(reply) == 0) {
      FinishStep(kDepthSetting, true, now);
    } else {
      FailOptionalStep(kDepthSetting, now);
    }
    return 0;
  }

  // Reached once no step is pending; abandoned optional steps do not hold back completion.
  m_initComplete = true;
  m_ctx.link.statusReadingEnabled = true;
  m_ctx.PostToMainFrame(ID_APM_FIN_INIT_UNIT);
  return 1;
}

// ---- requests (Polling mode, synchronous) ----

void CUnitUsbPrm::ExecuteRequest() {
  // Does nothing unless a request is in the slot. ExecuteNow fills the slot just before asking the
  // scheduler for this poll.
  if (!m_ctx.link.unitMatched || m_kind == kKindNone || !DeviceOpen()) return;
  const bool withData = m_kind == kKindRequestDataReply;
  const SExchange x = Exchange(m_code, withData ? m_data : nullptr, withData ? m_dataLength : 0,
                               m_reply, m_replyLength);
  m_ack = x.ack;
  m_success = x.delivered;
  // Clearing the kind marks the slot as consumed; ExecuteNow checks this to learn whether the
  // exchange actually ran.
  m_kind = kKindNone;
}

bool CUnitUsbPrm::CanTakeRequest() const {
  return UnitReady() && m_kind == kKindNone && DeviceOpen();
}

bool CUnitUsbPrm::ExecuteNow(std::uint8_t code, Kind kind, const std::uint8_t* wire,
                             std::size_t dataLength, std::size_t replyLength) {
  // The slot is executed only by a parameter poll, which the scheduler runs only in Polling mode.
  if (!CanTakeRequest() || SchedulerMode() != ELinkMode::Polling) return false;
  // Both lengths must fit the 32-byte slot buffers; a longer block is refused before any byte is
  // copied.
  if (dataLength > kSlotBytes || replyLength > kSlotBytes) return false;
  if (dataLength > 0) std::memcpy(m_data, wire, dataLength);
  m_dataLength = dataLength;
  m_replyLength = replyLength;
  // Cleared so bytes the unit does not return read as 0, not as an earlier reply.
  std::memset(m_reply, 0, sizeof m_reply);
  m_code = code;
  // Stays 0xFFFF if the request never ran, so a caller reading the ack after a refusal never sees
  // 0.
  m_ack = 0xFFFF;
  m_success = false;
  m_kind = kind;
  // The poll sends any owed stop first and then this request, all inside the scheduler's busy
  // section.
  const int ran = m_scheduler->RunParameterPollNow();
  if (!ran || m_kind != kKindNone) {
    // Not sent: it must not go out later behind the caller's back.
    m_kind = kKindNone;
    return false;
  }
  return m_success;
}

bool CUnitUsbPrm::SendMotionCommand(const SMotionCommand& command, std::uint16_t* reply) {
  const bool stop = command.IsStop();
  // Set before any check, so a stop refused below still counts as outstanding.
  if (stop) m_stopDelivery = EStopDelivery::Failed;  // until it is queued or delivered
  if (!CanTakeRequest()) return false;
  // In Run mode the command is only queued; the call returns at once and `reply` is not written.
  if (SchedulerMode() == ELinkMode::Run) {
    const bool queued = m_queue.EnqueueMotion(command);
    if (stop && queued) m_stopDelivery = EStopDelivery::Queued;
    return queued;
  }
  if (SchedulerMode() != ELinkMode::Polling) return false;
  std::uint8_t wire[SMotionCommand::kSize];
  command.ToWire(wire);
  const bool ok = ExecuteNow(request_code::kMotion, kKindRequestDataReply, wire, sizeof wire, 2);
  if (ok) m_stopOwed = false;  // a newer decision reached the unit; an old stop must not undo it
  if (stop && ok) m_stopDelivery = EStopDelivery::Delivered;
  if (ok && reply != nullptr) *reply = byte_order::LoadBe16(m_reply);
  return ok;
}

bool CUnitUsbPrm::SendStopAndWait(const SMotionCommand& stop, std::uint64_t limitMs) {
  // In Polling mode the stop has already been delivered or refused here, and the loop below is
  // skipped.
  if (!SendMotionCommand(stop)) return false;
  const std::uint64_t start = m_ctx.clock.NowMs();
  while (m_stopDelivery == EStopDelivery::Queued && m_scheduler != nullptr &&
         m_scheduler->Mode() == ELinkMode::Run && ElapsedMs(m_ctx.clock.NowMs(), start) < limitMs) {
    m_ctx.waiter.WaitMs(16);
    // Each step sends at most one queued entry, so a stop behind other entries can need several
    // steps.
    m_scheduler->Step();
  }
  // A stop still Queued at the limit, or one that Failed, gives false.
  return m_stopDelivery == EStopDelivery::Delivered;
}

namespace {
// The array reference ties each buffer to Block::kSize, so a buffer of the wrong size does not
// compile.
template <typename Block>
void ToWire(const Block& block, std::uint8_t (&wire)[Block::kSize]) {
  block.ToWire(wire);
}
}  // namespace

bool CUnitUsbPrm::SendDepthBlock(const SDepthBlock& block, std::uint16_t* reply) {
  std::uint8_t wire[SDepthBlock::kSize];
  ToWire(block, wire);
  const bool ok = ExecuteNow(request_code::kDepth, kKindRequestDataReply, wire, sizeof wire, 2);
  if (ok && reply != nullptr) *reply = byte_order::LoadBe16(m_reply);
  return ok;
}

bool CUnitUsbPrm::SendMeasurementParams(std::uint16_t* reply) {
  std::uint8_t wire[SMsrParamBlock::kSize];
  ToWire(measurementParams, wire);
  const bool ok =
      ExecuteNow(request_code::kMeasurementParams, kKindRequestDataReply, wire, sizeof wire, 2);
  if (ok && reply != nullptr) *reply = byte_order::LoadBe16(m_reply);
  return ok;
}

bool CUnitUsbPrm::SendCircleParams(const SmplCirParam& circle, std::uint16_t* reply) {
  std::uint8_t wire[SmplCirParam::kSize];
  ToWire(circle, wire);
  const bool ok =
      ExecuteNow(request_code::kCircleParams, kKindRequestDataReply, wire, sizeof wire, 2);
  if (ok && reply != nullptr) *reply = byte_order::LoadBe16(m_reply);
  return ok;
}

bool CUnitUsbPrm::SendSignalSettings(const SSignalParam& signalParam, std::uint16_t* reply) {
  std::uint8_t wire[SSignalParam::kSize];
  ToWire(signalParam, wire);
  const bool ok =
      ExecuteNow(request_code::kSignalSettings, kKindRequestDataReply, wire, sizeof wire, 2);
  if (ok && reply != nullptr) *reply = byte_order::LoadBe16(m_reply);
  return ok;
}

bool CUnitUsbPrm::StoreEncoderPrecision(const SEncoderPrecision& precision,
                                        std::uint16_t* reply) {
  std::uint8_t wire[SEncoderPrecision::kSize];
  ToWire(precision, wire);
  const bool ok = ExecuteNow(request_code::kStoreEncoderPrecision, kKindRequestDataReply, wire,
                             sizeof wire, 2);
  if (ok && reply != nullptr) *reply = byte_order::LoadBe16(m_reply);
  return ok;
}

bool CUnitUsbPrm::ResetEncoderCounter(std::uint16_t* reply) {
  // The counter reset carries kCounterResetSize zero bytes as its data.
  const std::uint8_t wire[kCounterResetSize] = {};
  const bool ok = ExecuteNow(request_code::kResetEncoderCounter, kKindRequestDataReply, wire,
                             sizeof wire, 2);
  if (ok && reply != nullptr) *reply = byte_order::LoadBe16(m_reply);
  return ok;
}

bool CUnitUsbPrm::SendDistanceMeasurement(const SDistanceBlock& block, std::uint16_t* reply) {
  std::uint8_t wire[SDistanceBlock::kSize];
  ToWire(block, wire);
  const bool ok = ExecuteNow(request_code::kDistanceMeasurement, kKindRequestDataReply, wire,
                             sizeof wire, 2);
  if (ok && reply != nullptr) *reply = byte_order::LoadBe16(m_reply);
  return ok;
}

bool CUnitUsbPrm::ReadEncoderState(std::uint16_t* ack, SEncoderState* state) {
  const bool ok =
      ExecuteNow(request_code::kReadEncoderState, kKindRequestReply, nullptr, 0, SEncoderState::kSize);
  // The ack is written even when the call fails; it is 0xFFFF when the request never ran.
  if (ack != nullptr) *ack = m_ack;
  if (ok && state != nullptr) *state = SEncoderState::FromWire(m_reply);
  return ok;
}

bool CUnitUsbPrm::ReadEncoderPrecision(std::uint16_t* ack, SEncoderPrecision* precision) {
  // The unit answers 18 bytes; the first four are the precision block.
  const bool ok =
      ExecuteNow(request_code::kReadEncoderPrecision, kKindRequestReply, nullptr, 0, 18);
  if (ack != nullptr) *ack = m_ack;
  if (ok && precision != nullptr) *precision = SEncoderPrecision::FromWire(m_reply);
  return ok;
}

// ---- measurement run: the command queue (Run mode) ----

void CUnitUsbPrm::RunStep(std::uint64_t, std::uint32_t) {
  if (!UnitReady() || !DeviceOpen()) return;
  // One entry per step, so the queue drains at the tick rate.
  const CCtlCmdCue::SEntry* entry = m_queue.Front();
  if (entry == nullptr) return;
  std::uint8_t reply[2];
  const SExchange x =
      Exchange(entry->code, entry->data, static_cast<std::size_t>(entry->length), reply, 2);
  if (entry->stop)
    m_stopDelivery = x.delivered ? EStopDelivery::Delivered : EStopDelivery::Failed;
  // Any delivered motion command clears an owed stop, as SendMotionCommand does in Polling mode.
  if (x.delivered && entry->code == request_code::kMotion) m_stopOwed = false;
  m_queue.PopFront();  // a queued command that fails is lost (a stop is sent again by the run)
}

// ---- status record ----

void CUnitUsbPrm::ReadUnitStatus(std::uint64_t now) {
  CLinkState& link = m_ctx.link;
  // Example: after a read at 100 ms, calls at 110 and 132 ms return here, and the call at 133 ms
  // reads again.
  if (ElapsedMs(now, link.lastStatusReadTime) < kStatusIntervalMs) return;
  // Stamped before the enabled check, so the 33 ms spacing continues while reading is disabled.
  link.lastStatusReadTime = now;
  if (!link.statusReadingEnabled) return;

  bool valid = false;
  std::uint16_t ack = 0;
  std::size_t received = 0;
  if (RequestAck(request_code::kStatusAvailable, ack) && ack == 0 &&
      m_transfers.BulkRead(unit_endpoint::kDataIn, m_statusStaging.get(),
                           status_record::kBufferSize, received)) {
    // Only a whole record (and, with the ring, a whole ring) is taken; a short
    // read would mix new bytes with the previous record.
    std::uint8_t* staged = m_statusStaging.get();
    if (received >= status_record::kRecordSize) {
      // Conversion runs in place on the staging copy, so the published buffer only ever receives
      // converted records.
      status_record::ConvertRecord(staged, link.runLayout);
      if (status_record::Type(staged) != status_record::kTypeWithRing) {
        valid = true;
      } else if (received >= status_record::kRingEnd) {
        status_record::ConvertExtension(staged + status_record::kExtensionOffset);
        valid = true;
      }
    }
    // The published buffer is left untouched by a short or incomplete read.
    if (valid) std::memcpy(link.StatusBuffer(), staged, received);
  }
  // Written on every read past the interval, so a failed read marks the last published record as
  // not valid.
  link.statusValid = valid;
  // The heartbeat is watched on every read attempt, whether or not the read was valid.
  link.WatchHeartbeat(now);
}

// Delegates to the shared link state; this unit keeps no copy of the bit.
int CUnitUsbPrm::SysStatusBit8() const { return m_ctx.link.SysStatusBit8(); }
