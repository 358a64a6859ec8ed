#pragma once
// The capture unit: pulls camera frames from the unit piece by piece into
// three frame buffers and posts ID_APM_UPD_CAPTURE to the registered window
// after each complete frame. Live capture (Polling mode) takes five fixed
// pieces per frame; run capture (Run mode) fits each piece to the time left
// in the tick.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/unit_usb_ctl.h"
#include "platform/command_poster.h"

class CUnitUsbCap final : public CUnitUsbCtl {
 public:
  // Frame geometry: 720 x 482 pixels of 4 bytes, then a 4-byte trailer with
  // the frame time.
  static constexpr std::size_t kWidth = 720;
  static constexpr std::size_t kHeight = 482;
  static constexpr std::size_t kLinePitch = kWidth * 4;                 // 2,880
  static constexpr std::size_t kImageLines = 480;  // lines 1..480 are delivered
  static constexpr std::size_t kTrailerOffset = kHeight * kLinePitch;  // 1,388,160
  static constexpr std::size_t kFrameBytes = kTrailerOffset + 4;
  static constexpr std::size_t kBufferCount = 3;
  // Where the unit keeps the frame information word in its frame memory.
  static constexpr std::uint32_t kFrameInfoOffset = 1391036;
  static constexpr std::uint64_t kStopGiveUpMs = 1000;

  // The only live geometry the unit knows: five pieces of 96 lines from line 1,
  // each announced as 540 blocks.
  static constexpr std::uint16_t kLiveBlocks = 540;
  static constexpr std::uint32_t kLivePieceBytes = 96 * kLinePitch;     // 276,480
  static constexpr std::uint32_t kLiveStartOffset = kLinePitch;         // line 1
  static constexpr int kLivePiecesPerFrame = 5;
  static_assert(kLivePieceBytes * kLivePiecesPerFrame == kImageLines * kLinePitch);

  CUnitUsbCap(CLinkContext& context, IUnitTransfers& transfers);

  void Notify(std::uint64_t now, std::uint32_t parameter, ELinkMode oldMode,
              ELinkMode newMode) override;
  int Poll(std::uint64_t now, ELinkMode mode) override;
  void RunStep(std::uint64_t now, std::uint32_t budgetMs) override;

  // The window that receives ID_APM_UPD_CAPTURE.
  void SetNotifyWindow(PostTarget window) { m_notifyWindow = window; }
  PostTarget NotifyWindow() const { return m_notifyWindow; }
  // Back to the live geometry above.
  void SetLiveGeometryDefaults();
  // Starts live capture (Polling mode); 1 when running or started, else 0.
  int StartLiveCapture();
  // Ends capture at the end of the current frame, waiting at most 1000 ms.
  int StopLiveCapture();

  bool IsLive() const { return m_live; }
  bool IsRunCaptureActive() const { return m_runActive; }
  bool IsCapturing() const { return m_live || m_runActive; }
  int WriteIndex() const { return m_writeIndex; }
  // Frames completed since the start: a reader behind by several notices takes the newest once.
  std::uint64_t FramesCompleted() const { return m_framesCompleted; }
  // The most recently completed frame: the buffer before the write index.
  const std::uint8_t* LatestFrame() const;
  const std::uint8_t* Buffer(int index) const;
  std::uint32_t FrameTime(int index) const;
  std::uint32_t FrameInformation() const;
  bool CompletionSignalled() const { return m_completionSignalled; }

 private:
  enum Position : std::uint8_t { kLast = 0, kMiddle = 1, kFirst = 2 };
  enum PieceResult { kPieceDone, kPieceNotReady, kPieceFailed };

  // Capture state check, capture request, bulk read into `destination`.
  PieceResult TransferPiece(std::uint32_t offset, std::uint32_t length, std::uint16_t blocks,
                            Position position, std::uint8_t* destination, const char* failTrace);
  void LivePiece(std::uint64_t now);
  void CompleteFrame(std::uint32_t frameTime);
  void ReadFrameInformation();
  bool WriteCaptureRequest(std::uint32_t offset, std::uint32_t length, std::uint16_t blocks,
                           Position position);
  std::uint8_t* WriteBuffer();

  std::unique_ptr<std::uint8_t[]> m_buffers;
  int m_writeIndex = 0;
  std::uint64_t m_framesCompleted = 0;
  PostTarget m_notifyWindow = nullptr;
  bool m_live = false;
  int m_request = 0;
  bool m_stopAfterFrame = false;

  // Live geometry.
  std::uint16_t m_paramWord = kLiveBlocks;
  std::uint32_t m_pieceLength = kLivePieceBytes;
  std::uint32_t m_startOffset = kLiveStartOffset;
  int m_piecesPerFrame = kLivePiecesPerFrame;
  std::uint32_t m_offsetStep = kLivePieceBytes;
  // Live progress.
  bool m_firstPiece = true;
  bool m_liveFrameInProgress = false;
  int m_piecesRemaining = 0;
  std::uint32_t m_liveOffset = 0;
  std::size_t m_liveDestination = 0;  // byte offset in the write buffer
  std::uint64_t m_previousCompletion = 0;

  // Run capture.
  bool m_runActive = false;
  bool m_newFrame = true;
  bool m_lastPiece = false;
  std::uint32_t m_linesRemaining = 0;
  std::uint32_t m_runOffset = 0;
  std::size_t m_runDestination = 0;
  std::uint64_t m_frameStart = 0;
  static constexpr std::uint32_t kLinesPerMs = 8;

  std::uint16_t m_captureState = 0;
  std::uint32_t m_frameInformation = 0;
  bool m_completionSignalled = false;
};
