#pragma once
// The simulated unit: the unit's firmware side of the USB interface (the
// vendor request with its acknowledge word, command blocks and capture
// requests on 0x01, replies on 0x81, status and image data on 0x86), with the
// winch, the encoder, the camera and the developed-line ring behind it.
// Physics follow the clock: every call first advances the unit to the clock's
// time. Single-threaded: one caller at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/unit_ids.h"
#include "sim/sim_camera.h"
#include "sim/sim_faults.h"
#include "sim/sim_winch.h"

// One command the unit received: request code and its data block (if any).
struct CSimCommand {
  std::uint8_t code = 0;
  std::uint8_t length = 0;  // data block length; 0 for requests without data
  std::array<std::uint8_t, 16> data{};
  bool hasData = false;     // the data block arrived
  std::uint16_t ack = 0;    // acknowledge word the unit answered
  std::uint16_t reply = 0;  // reply word, for commands with a data block
  std::uint64_t timeMs = 0; // ms since the unit started
};

// A capture request as the unit parsed it.
struct CSimCaptureRequest {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint16_t blocks = 0;
  std::uint8_t position = 0;  // 2 first piece, 1 middle, 0 last
};

// Why the last transfer failed: a real host waits the whole time-out only for Timeout.
enum class ESimFailure : std::uint8_t { None, Timeout, Stall, Gone };

class CSimUnit {
 public:
  static constexpr std::uint16_t kVendorId = kUnitVendorId;
  static constexpr std::uint16_t kProductId = kUnitProductId;
  static constexpr std::uint16_t kModelCode = kUnitModelCode;
  static constexpr std::size_t kStatusSize = 92;
  static constexpr std::size_t kExtensionSize = 16;
  static constexpr int kRingSlots = 30;
  static constexpr std::size_t kSlotSize = 2170;
  static constexpr std::size_t kRunStatusSize = kStatusSize + kExtensionSize + kRingSlots * kSlotSize;
  static constexpr std::size_t kFrameInfoOffset = 1391036;
  static constexpr std::size_t kFrameMemorySize = kFrameInfoOffset + 4;
  static constexpr std::size_t kHistorySize = 64;

  explicit CSimUnit(const IClock& clock);
  ~CSimUnit();
  CSimUnit(const CSimUnit&) = delete;
  CSimUnit& operator=(const CSimUnit&) = delete;

  // The USB interface, unit side. A false result is a failed transfer (stall,
  // time-out, unplugged); refusals travel in the acknowledge and reply words.
  bool Control(std::uint8_t request, std::uint8_t reply[2]);
  bool BulkOut(std::uint8_t ep, const std::uint8_t* data, std::size_t len);
  bool BulkIn(std::uint8_t ep, std::uint8_t* data, std::size_t len, std::size_t& received);
  void ResetPipe(std::uint8_t ep);
  // Bytes the last BulkOut really took (fewer than offered when it came back short).
  std::size_t LastOutAccepted() const { return m_lastOutAccepted; }
  ESimFailure LastFailure() const { return m_lastFailure; }
  // Runs the physics up to the clock's time.
  void Advance();
  // Milliseconds since the unit started.
  std::uint64_t ElapsedMs() const;

  // The request codes the firmware answers (others stall).
  static bool IsKnownRequest(std::uint8_t code);

  CSimFaults& Faults() { return m_faults; }
  const CSimFaults& Faults() const { return m_faults; }
  // Tuning and direct access for tests.
  CSimWinch& Winch() { return m_winch; }
  const CSimWinch& Winch() const { return m_winch; }
  CSimCamera& Camera() { return *m_camera; }
  const CSimCamera& Camera() const { return *m_camera; }

  // Inspection.
  std::int32_t DepthUm() const { return m_winch.DepthUm(); }
  std::int32_t SpeedUmPerS() const { return m_winch.SpeedUmPerS(); }
  std::int16_t MotorRpm() const { return m_winch.MotorRpm(); }
  bool MotorDriven() const { return m_winch.Driven(); }
  bool DirectionLowering() const { return m_winch.DirectionLowering(); }
  std::int32_t EncoderCounter() const { return m_winch.EncoderCounter(); }
  std::uint16_t EncoderStepUm() const { return m_winch.EncoderStepUm(); }
  std::uint16_t Heartbeat() const { return m_heartbeat; }
  bool MeasurementRunning() const { return m_measuring; }
  std::uint32_t LinesProduced() const { return m_linesTotal; }
  std::uint32_t FramesStarted() const { return m_frameCount; }
  std::uint32_t StatusReads() const { return m_statusReads; }
  bool Prepared() const { return m_prepared; }
  const std::array<std::uint16_t, 6>& SampleCircle() const { return m_circle; }
  const std::array<std::uint8_t, 6>& SignalRecord() const { return m_signal; }
  const std::array<std::uint8_t, 10>& MeasurementParams() const { return m_msrParams; }
  const std::array<std::uint8_t, 14>& MeasurementControl() const { return m_msrControl; }
  // How many times a request code was received (acknowledged or not).
  std::uint32_t RequestCount(std::uint8_t code) const { return m_requestCount[code]; }
  // The last data block of a command code; nullptr if none arrived yet.
  const CSimCommand* LastCommand(std::uint8_t code) const;
  // Received commands, oldest first (the last kHistorySize of them).
  std::size_t HistoryCount() const;
  const CSimCommand& History(std::size_t i) const;
  void ClearHistory();
  const CSimCaptureRequest& LastCaptureRequest() const { return m_capture; }
  // Wall row the current frame was latched at (first piece of the frame).
  std::int64_t FrameWallRow() const { return m_frameRow; }
  // Line slot i (0..29) of the ring as the unit keeps it (big-endian, 2170 bytes).
  const std::uint8_t* RingSlot(int i) const;
  // Host mistakes the unit noticed (data without a request, wrong block length, ...).
  std::uint32_t ProtocolErrors() const { return m_protocolErrors; }
  const char* LastProtocolError() const { return m_lastProtocolError; }

  // Test set-up.
  void SetSampleCircle(const std::array<std::uint16_t, 6>& circle);
  void SetSignalRecord(const std::array<std::uint8_t, 6>& signal);
  // Units differ: the line total restarts at 0 with each measurement (the
  // default) or carries on from the previous one.
  void SetLineTotalRestartsPerRun(bool restarts) { m_lineTotalRestarts = restarts; }

 private:
  enum class EIn86 { None, Status, Capture };

  void Protocol(const char* what);
  bool Fail(ESimFailure why) {
    m_lastFailure = why;
    return false;
  }
  void Record(std::uint8_t code, const std::uint8_t* data, std::size_t len, std::uint16_t ack);
  void CompleteRecord(const std::uint8_t* data, std::size_t len, std::uint16_t reply);
  bool AcceptCaptureRequest(const std::uint8_t* data, std::size_t len);
  std::uint8_t WinchStatusByte() const;
  std::uint16_t Execute(std::uint8_t code, const std::uint8_t* d);
  std::uint16_t Motion(const std::uint8_t* d);
  void SetReply16(std::uint16_t word);
  // A new encoder stamp in the status record tells the host to take over the step.
  void AnnounceEncoderChange();
  // The next change stamp after `stamp` (never 0).
  static std::uint16_t NextStamp(std::uint16_t stamp);
  // The camera follows the signal record's gain, shading and amplifier.
  void ApplySignal();
  void FillIdentity();
  void FillEncoderPrecision();
  std::uint16_t ReportedPrecision() const;
  void FillEncoderState();
  std::size_t BuildStatus();
  void StartMeasurement();
  void ProduceLines();
  void ProduceLine(std::int32_t depthUm);
  void DeliverCapture(std::uint8_t* data, std::size_t n);

  const IClock& m_clock;
  std::uint64_t m_startMs;
  std::uint64_t m_physicsMs;
  CSimFaults m_faults;
  CSimWinch m_winch;
  std::unique_ptr<CSimCamera> m_camera;

  // Protocol state.
  std::uint8_t m_expectCode = 0;     // command whose data block is due on 0x01
  std::size_t m_expectLength = 0;
  std::size_t m_lastOutAccepted = 0;
  ESimFailure m_lastFailure = ESimFailure::None;
  bool m_expectCapture = false;      // a capture request is due on 0x01
  std::array<std::uint8_t, 18> m_reply{};
  std::size_t m_replyLength = 0;     // reply due on 0x81 (0: none)
  EIn86 m_in86 = EIn86::None;
  CSimCaptureRequest m_capture;

  // Unit state.
  bool m_prepared = false;
  std::uint16_t m_heartbeat = 0;
  std::uint32_t m_statusReads = 0;
  std::uint16_t m_encoderStamp = 1;
  std::uint16_t m_encoderLead = 0x0001;
  std::int32_t m_depthPreset = 0;
  std::array<std::uint16_t, 6> m_circle{1, 0, 1, 360, 241, 400};
  std::array<std::uint8_t, 6> m_signal{0, 1, 0, 2, 2, 128};
  std::array<std::uint8_t, 10> m_msrParams{0, 0, 0, 0x10, 0, 0, 0, 0, 0, 250};
  std::array<std::uint8_t, 14> m_msrControl{};

  // Measurement and line ring.
  bool m_measuring = false;
  bool m_runRingRead = false;  // a status read of this measurement went out
  std::int32_t m_lineStepUm = 250;
  std::int32_t m_lastLineDepth = 0;
  std::int32_t m_runStartDepth = 0;
  std::uint32_t m_linesTotal = 0;
  bool m_lineTotalRestarts = true;

  // Capture.
  std::uint32_t m_frameCount = 0;
  std::int64_t m_frameRow = 0;  // wall row latched at the first piece of the frame

  // Status record, extension and ring; the ring slots live in place.
  std::unique_ptr<std::uint8_t[]> m_status;
  std::unique_ptr<std::uint8_t[]> m_rowScratch;

  // Bookkeeping for tests.
  std::array<std::uint32_t, 256> m_requestCount{};
  std::array<CSimCommand, 256> m_lastByCode{};
  std::array<bool, 256> m_lastSeen{};
  std::array<CSimCommand, kHistorySize> m_history{};
  std::size_t m_historyNext = 0;
  std::size_t m_historyCount = 0;
  std::uint32_t m_protocolErrors = 0;
  const char* m_lastProtocolError = "";
};
