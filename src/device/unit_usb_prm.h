#pragma once
// The parameter unit: the command channel to the unit. It brings a freshly
// opened unit into service (the initialisation sequence of UnitInit mode), reads the
// status record, and executes the commands of the view and the dialogs:
// synchronously in Polling mode, through the command queue in Run mode.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/command_blocks.h"
#include "device/ctl_cmd_cue.h"
#include "device/unit_usb_ctl.h"

// Circle display bytes kept for the view; only the colour index has a known role.
struct SCircleDisplay {
  std::uint16_t word0 = 0;
  std::uint16_t word2 = 0;
  std::uint8_t bytes[4] = {0x0F, 0x0F, 0x0A, 0x0C};
  std::uint16_t colourIndex = 14;
};

class CUnitUsbPrm final : public CUnitUsbCtl {
 public:
  static constexpr std::uint64_t kStatusIntervalMs = 33;
  static constexpr std::uint64_t kRestartWaitMs = 500;
  static constexpr std::uint64_t kRetryWaitMs = 10;
  static constexpr std::uint64_t kStepWaitMs = 5;
  static constexpr int kMaxRetries = 3;

  CUnitUsbPrm(CLinkContext& context, IUnitTransfers& transfers);

  void Bind(ILinkScheduler& scheduler) override;
  // After a reconnection the unit's circle is taken over again.
  void ResetLink() override;
  void Notify(std::uint64_t now, std::uint32_t parameter, ELinkMode oldMode,
              ELinkMode newMode) override;
  int Poll(std::uint64_t now, ELinkMode mode) override;
  void RunStep(std::uint64_t now, std::uint32_t budgetMs) override;

  // Status record read, at most every 33 ms (modes Polling and Run).
  void ReadUnitStatus(std::uint64_t now);
  int SysStatusBit8() const;

  // Commands. Each needs the unit ready, no request pending and the device
  // open; `reply` receives the unit's reply word. They return whether the
  // command went through (a command that could not be sent returns false).
  // Polling mode executes at once; Run mode queues motion commands (no reply).
  // A command given while the scheduler is busy (from inside a unit
  // operation) is refused at once and never sent later.
  [[nodiscard]] bool SendMotionCommand(const SMotionCommand& command, std::uint16_t* reply = nullptr);
  [[nodiscard]] bool SendDepthBlock(const SDepthBlock& block, std::uint16_t* reply = nullptr);
  [[nodiscard]] bool ReadEncoderState(std::uint16_t* ack, SEncoderState* state);
  [[nodiscard]] bool ReadEncoderPrecision(std::uint16_t* ack, SEncoderPrecision* precision);
  // Request 0x82 with the measurement parameter copy below.
  [[nodiscard]] bool SendMeasurementParams(std::uint16_t* reply = nullptr);
  [[nodiscard]] bool SendCircleParams(const SmplCirParam& circle, std::uint16_t* reply = nullptr);
  [[nodiscard]] bool SendSignalSettings(const SSignalParam& signal, std::uint16_t* reply = nullptr);
  [[nodiscard]] bool StoreEncoderPrecision(const SEncoderPrecision& precision, std::uint16_t* reply = nullptr);
  [[nodiscard]] bool ResetEncoderCounter(std::uint16_t* reply = nullptr);
  [[nodiscard]] bool SendDistanceMeasurement(const SDistanceBlock& block, std::uint16_t* reply = nullptr);

  // What became of the last stop (winch or motor) sent with SendMotionCommand.
  // In Run mode a stop goes to the front of the queue; the queue is emptied
  // whenever Run mode is entered or left, so the caller that leaves a run
  // sends an undelivered stop again in Polling mode.
  enum class EStopDelivery { None, Queued, Delivered, Failed };
  EStopDelivery StopDelivery() const { return m_stopDelivery; }
  bool StopOutstanding() const {
    return m_stopDelivery == EStopDelivery::Queued || m_stopDelivery == EStopDelivery::Failed;
  }
  void ForgetStop() { m_stopDelivery = EStopDelivery::None; }
  // Sends a stop and, in Run mode, runs scheduler steps (waiting a tick between
  // them) until it reached the unit or `limitMs` passed. For the suspend, which
  // must not let the machine sleep with the winch running. True when delivered.
  [[nodiscard]] bool SendStopAndWait(const SMotionCommand& stop, std::uint64_t limitMs);
  // A stop owed to the unit goes out before any other command once the unit is
  // in Polling mode (at the change into it, then at each parameter poll) until
  // it is delivered or a newer motion command reached the unit. It outlives
  // device loss and reopening, so a unit that comes back is stopped first. A
  // run's stop still queued when Run mode is left becomes owed and is tried at
  // once, before the other units hear of the change.
  void OweStop(const SMotionCommand& stop);
  bool StopOwed() const { return m_stopOwed; }

  bool IsRequestPending() const { return m_kind != kKindNone; }
  bool InitialisationComplete() const { return m_initComplete; }
  const CCtlCmdCue& Queue() const { return m_queue; }

  // Parameter copy, kept between commands and shared with the view.
  SDepthBlock depthBlock;
  SMsrParamBlock measurementParams;
  SmplCirParam sampleCircle;
  std::uint16_t circleWords[5] = {0, 0, 360, 241, 140};
  SSignalParam signal;
  SCircleDisplay circleDisplay;
  SMsrCtlBlock measurementBlock;  // sent with run word 0 by the measurement reset
  SDepthBlock initialDepthBlock{0, 0, 0, 250, 2, 0};  // sent by the depth setting

 private:
  enum Kind { kKindNone = 0, kKindRequestReply = 2, kKindRequestDataReply = 3 };
  // The initialisation steps, in their order. The link check is retried for
  // ever; a failed identity restarts the sequence; the other three are
  // optional and given three tries each.
  enum Step { kLinkCheck, kIdentity, kPrepare, kMeasurementReset, kDepthSetting, kStepCount };
  static constexpr std::size_t kSlotBytes = 32;

  void RestartInitialisation(std::uint64_t now);
  int RunInitialisationStep(std::uint64_t now);
  bool CheckWaits(std::uint64_t now);
  void StartWait(std::uint64_t& waitSince, bool& waitFlag, std::uint64_t now);
  // Counts a failure of an optional step: retry after 10 ms, abandon at the third.
  void FailOptionalStep(Step step, std::uint64_t now);
  void FinishStep(Step step, bool done, std::uint64_t now);
  void ExecuteRequest();
  bool CanTakeRequest() const;
  void OweStopWire(const std::uint8_t* wire);
  void SendOwedStop();
  // Sets up the request slot and runs it at once (Polling mode).
  bool ExecuteNow(std::uint8_t code, Kind kind, const std::uint8_t* wire, std::size_t dataLength,
                  std::size_t replyLength);

  // Request slot.
  Kind m_kind = kKindNone;
  std::uint8_t m_code = 0;
  std::size_t m_dataLength = 0;
  std::size_t m_replyLength = 0;
  std::uint8_t m_data[kSlotBytes] = {};
  std::uint8_t m_reply[kSlotBytes] = {};
  std::uint16_t m_ack = 0;
  bool m_success = false;

  // Initialisation state.
  bool m_pending[kStepCount] = {};
  bool m_done[kStepCount] = {};
  bool m_wait500 = false, m_wait10 = false, m_wait5 = false;
  std::uint64_t m_wait500Since = 0, m_wait10Since = 0, m_wait5Since = 0;
  int m_retries = 0;
  bool m_initComplete = false;

  CCtlCmdCue m_queue;
  EStopDelivery m_stopDelivery = EStopDelivery::None;
  bool m_stopOwed = false;
  std::uint8_t m_owedStop[SMotionCommand::kSize] = {};
  std::unique_ptr<std::uint8_t[]> m_statusStaging;  // one read, published when whole
};
