#include "device/unit_usb_cap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "device/byte_order.h"
#include "device/command_blocks.h"
#include "device/elapsed.h"
#include "device/link_context.h"
#include "device/waiter.h"
#include "platform/command_ids.h"
#include "platform/unit_ids.h"

namespace {
using unit_endpoint::kCommandOut;
using unit_endpoint::kDataIn;
constexpr std::uint16_t kUnitNotReady = 1;
constexpr std::size_t kCaptureRequestSize = 12;
constexpr std::size_t kFirstLineOffset = CUnitUsbCap::kLinePitch;                 // line 1
constexpr std::size_t kImageEnd = (CUnitUsbCap::kImageLines + 1) * CUnitUsbCap::kLinePitch;  // line 481
constexpr std::uint32_t kRunBudgetLimitMs = 13;
}  // namespace

CUnitUsbCap::CUnitUsbCap(CLinkContext& context, IUnitTransfers& transfers)
    : CUnitUsbCtl(context, transfers), m_buffers(new std::uint8_t[kFrameBytes * kBufferCount]()) {}

void CUnitUsbCap::SetLiveGeometryDefaults() {
  m_paramWord = kLiveBlocks;
  m_pieceLength = kLivePieceBytes;
  m_startOffset = kLiveStartOffset;
  m_piecesPerFrame = kLivePiecesPerFrame;
  m_offsetStep = kLivePieceBytes;
}

std::uint8_t* CUnitUsbCap::WriteBuffer() { return m_buffers.get() + m_writeIndex * kFrameBytes; }

const std::uint8_t* CUnitUsbCap::Buffer(int index) const {
  if (index < 0 || index >= static_cast<int>(kBufferCount)) return nullptr;
  return m_buffers.get() + index * kFrameBytes;
}

const std::uint8_t* CUnitUsbCap::LatestFrame() const {
  // With write index 0 this gives (0 + 3 - 1) % 3 = 2, so before any frame completes it returns
  // the zero-filled buffer 2.
  return Buffer((m_writeIndex + kBufferCount - 1) % kBufferCount);
}

std::uint32_t CUnitUsbCap::FrameTime(int index) const {
  const std::uint8_t* buffer = Buffer(index);
  // An out-of-range index gives 0. The trailer is kept in host byte order.
  return buffer != nullptr ? byte_order::LoadHost32(buffer + kTrailerOffset) : 0;
}

std::uint32_t CUnitUsbCap::FrameInformation() const { return m_frameInformation; }

void CUnitUsbCap::Notify(std::uint64_t, std::uint32_t, ELinkMode, ELinkMode newMode) {
  // Entering Run with the unit ready and open arms run capture, and m_newFrame makes the next
  // RunStep start at the first piece.
  if (newMode == ELinkMode::Run && UnitReady() && DeviceOpen()) {
    m_runActive = true;
    m_newFrame = true;
  }
}

// ---- transfers ----

bool CUnitUsbCap::WriteCaptureRequest(std::uint32_t offset, std::uint32_t length,
                                      std::uint16_t blocks, Position position) {
  std::uint8_t request[kCaptureRequestSize];
  byte_order::StoreBe32(request + 0, offset);
  byte_order::StoreBe32(request + 4, length);
  // The block count is floored at 1. Byte 11 carries the position: 0 last, 1 middle, 2 first.
  byte_order::StoreBe16(request + 8, std::max<std::uint16_t>(blocks, 1));
  request[10] = 0;
  request[11] = position;
  return m_transfers.BulkWrite(kCommandOut, request, sizeof request);
}

CUnitUsbCap::PieceResult CUnitUsbCap::TransferPiece(std::uint32_t offset, std::uint32_t length,
                                                    std::uint16_t blocks, Position position,
                                                    std::uint8_t* destination,
                                                    const char* failTrace) {
  std::uint16_t state = 0;
  if (!RequestAck(request_code::kCaptureState, state)) return kPieceFailed;
  m_captureState = state;
  // Nothing is requested or written; the caller retries the same piece later.
  if (state == kUnitNotReady) return kPieceNotReady;
  // Pieces only ever land in lines 1..480 of the buffer being written.
  const std::size_t start = static_cast<std::size_t>(destination - WriteBuffer());
  // Example: the last live piece starts at 2,880 + 4 * 276,480 = 1,108,800 and ends at exactly
  // 1,385,280 = kImageEnd, so it passes.
  if (start < kFirstLineOffset || start + length > kImageEnd) return kPieceFailed;
  if (!WriteCaptureRequest(offset, length, blocks, position)) return kPieceFailed;
  std::size_t received = 0;
  const bool ok = m_transfers.BulkRead(kDataIn, destination, length, received);
  // A short read counts as failure too, and the data pipe is reset after any failed read.
  if (!ok || received < length) {
    m_ctx.Trace(failTrace);
    m_transfers.ResetDataPipe(kDataIn);
    return kPieceFailed;
  }
  return kPieceDone;
}

void CUnitUsbCap::ReadFrameInformation() {
  std::uint16_t state = 0;
  RequestAck(request_code::kCaptureState, state);
  if (!WriteCaptureRequest(kFrameInfoOffset, 4, 1, kLast)) return;
  std::uint8_t info[4] = {};
  std::size_t received = 0;
  if (!m_transfers.BulkRead(kDataIn, info, sizeof info, received) || received < sizeof info) {
    m_ctx.Trace("CSR:\n");
    m_transfers.ResetDataPipe(kDataIn);
    return;
  }
  // On any failure the previous value stays, so FrameInformation can describe an older frame.
  m_frameInformation = byte_order::LoadBe32(info);
}

void CUnitUsbCap::CompleteFrame(std::uint32_t frameTime) {
  byte_order::StoreHost32(WriteBuffer() + kTrailerOffset, frameTime);
  // The trailer goes into the finished buffer before the index advances, so LatestFrame then
  // points at it.
  m_writeIndex = (m_writeIndex + 1) % static_cast<int>(kBufferCount);
  ++m_framesCompleted;
  ReadFrameInformation();
  if (m_notifyWindow != nullptr) m_ctx.poster.Post(m_notifyWindow, ID_APM_UPD_CAPTURE);
}

// ---- live capture (Polling mode) ----

void CUnitUsbCap::LivePiece(std::uint64_t now) {
  // The decrement happens first, and a not-ready result undoes it. With five pieces the counts
  // left are 4 (first), then 3, 2, 1 (middle), then 0 (last).
  --m_piecesRemaining;
  const bool first = m_firstPiece;
  Position position;
  if (first) {
    m_firstPiece = false;
    m_liveDestination = kFirstLineOffset;
    m_liveOffset = m_startOffset;
    m_liveFrameInProgress = true;
    position = kFirst;
  } else {
    position = m_piecesRemaining > 0 ? kMiddle : kLast;
  }

  char trace[24];
  std::snprintf(trace, sizeof trace, "CSA: fst:%d\n", first ? 1 : 0);
  const PieceResult result = TransferPiece(m_liveOffset, m_pieceLength, m_paramWord, position,
                                           WriteBuffer() + m_liveDestination, trace);
  switch (result) {
    case kPieceNotReady:
      // Nothing advances. A first piece also reverts to first, so the frame's setup reruns on the
      // next attempt.
      ++m_piecesRemaining;
      if (first) {
        m_firstPiece = true;
        m_liveFrameInProgress = false;
      }
      break;
    case kPieceDone:
      m_liveOffset += m_offsetStep;
      m_liveDestination += m_pieceLength;
      if (m_piecesRemaining <= 0) {
        // The frame time is measured from the previous completion, start or failure, not from this
        // frame's first piece.
        const std::uint32_t frameTime = static_cast<std::uint32_t>(ElapsedMs(now, m_previousCompletion));
        m_previousCompletion = now;
        CompleteFrame(frameTime);
        m_piecesRemaining = m_piecesPerFrame;
        m_firstPiece = true;
        m_liveFrameInProgress = false;
        // Clearing m_live lets the StopLiveCapture loop end.
        if (m_stopAfterFrame) {
          m_live = false;
          m_completionSignalled = true;
        }
      }
      break;
    case kPieceFailed:
      // The frame restarts from its first piece into the same buffer.
      m_previousCompletion = now;
      m_piecesRemaining = m_piecesPerFrame;
      m_firstPiece = true;
      m_liveFrameInProgress = false;
      break;
  }
}

int CUnitUsbCap::Poll(std::uint64_t now, ELinkMode) {
  if (!UnitReady() || !DeviceOpen()) return 0;
  if (!m_newFrame && m_runActive) {
    RunStep(now, 1);  // finish the run's frame first, in 96-line pieces
    return 0;
  }
  // Out of Run mode with its frame done, run capture is over: a dialog's live picture may start.
  m_runActive = false;
  if (m_liveFrameInProgress) {
    LivePiece(now);
    return 0;
  }
  // StartLiveCapture's request is consumed once here, resetting live progress and signalling
  // completion.
  if (m_request == 2) {
    m_live = true;
    m_previousCompletion = now;
    m_piecesRemaining = m_piecesPerFrame;
    m_firstPiece = true;
    m_request = 0;
    m_completionSignalled = true;
  }
  if (m_live) LivePiece(now);
  return 0;
}

int CUnitUsbCap::StartLiveCapture() {
  // Starts only when ready, open, in Polling mode and with no request pending. It returns whatever
  // RunCapturePollNow gives.
  if (!UnitReady() || m_request != 0 || SchedulerMode() != ELinkMode::Polling || !DeviceOpen()) {
    return 0;
  }
  if (m_live) return 1;
  m_completionSignalled = false;
  m_request = 2;
  return m_scheduler->RunCapturePollNow();
}

int CUnitUsbCap::StopLiveCapture() {
  ILinkScheduler* const scheduler = m_scheduler;
  // Without a bound scheduler there is nothing to drive, so it reports 1.
  if (scheduler == nullptr) return 1;
  const bool liveStop = scheduler->Mode() == ELinkMode::Polling && m_live;
  const bool runStop = scheduler->Mode() == ELinkMode::Run && m_runActive;
  if (!liveStop && !runStop) return 1;

  m_completionSignalled = false;
  m_stopAfterFrame = true;
  const std::uint64_t start = m_ctx.clock.NowMs();
  // The kind of stop is chosen once. Each pass drives one poll or one step and then waits 1 ms. On
  // timeout it still returns 1 and clears m_stopAfterFrame.
  while (liveStop ? m_live : m_runActive) {
    if (ElapsedMs(m_ctx.clock.NowMs(), start) > kStopGiveUpMs) break;
    if (liveStop) {
      scheduler->RunCapturePollNow();
    } else {
      scheduler->Step();
    }
    if (liveStop ? m_live : m_runActive) m_ctx.waiter.WaitMs(1);
  }
  m_stopAfterFrame = false;
  return 1;
}

// ---- run capture (Run mode) ----

void CUnitUsbCap::RunStep(std::uint64_t now, std::uint32_t budgetMs) {
  if (!UnitReady() || !DeviceOpen() || !m_runActive) return;
  // Example: a budget of 1 gives 12 * 8 = 96 lines per piece. A budget of 13 or more gives 1 * 8 =
  // 8 lines.
  const std::int64_t linesFactor =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(kRunBudgetLimitMs) - budgetMs);
  std::uint32_t lines = static_cast<std::uint32_t>(linesFactor) * kLinesPerMs;

  const bool first = m_newFrame;
  Position position;
  if (first) {
    m_newFrame = false;
    m_lastPiece = false;
    m_frameStart = now;
    m_runDestination = kFirstLineOffset;
    m_runOffset = static_cast<std::uint32_t>(kFirstLineOffset);
    m_linesRemaining = kImageLines;
    position = kFirst;
    lines = std::min(lines, m_linesRemaining);
  } else if (lines >= m_linesRemaining) {
    lines = m_linesRemaining;
    m_lastPiece = true;
    position = kLast;
  } else {
    m_lastPiece = false;
    position = kMiddle;
  }

  const std::uint32_t length = lines * static_cast<std::uint32_t>(kLinePitch);
  // 96 lines give 276,480 / 512 = 540 blocks, the same as kLiveBlocks; 8 lines give 23,040 / 512 =
  // 45.
  const auto blocks = static_cast<std::uint16_t>(length / 512);
  const PieceResult result = TransferPiece(m_runOffset, length, blocks, position,
                                           WriteBuffer() + m_runDestination, "CMC:\n");
  switch (result) {
    case kPieceNotReady:
      // A first piece that was not ready restarts the frame on the next step.
      if (first) m_newFrame = true;
      break;
    case kPieceDone:
      m_runOffset += length;
      m_runDestination += length;
      m_linesRemaining -= lines;
      if (m_lastPiece) {
        // The run frame time runs from the first piece's step to the last piece's step.
        CompleteFrame(static_cast<std::uint32_t>(ElapsedMs(now, m_frameStart)));
        m_newFrame = true;
        if (m_stopAfterFrame) {
          m_runActive = false;
          m_completionSignalled = true;
        }
      }
      break;
    case kPieceFailed:
      m_newFrame = true;
      break;
  }
}
