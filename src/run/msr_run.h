#pragma once
// The measurement run: arming, cancel, the start once the operator moves the
// rod, the line handler the measurement unit calls once per scheduler step,
// the record file, the stop and the finish, and the forced end when the unit
// is lost or the PC sleeps. Lives on the device link's side: the main view's
// commands reach it between two scheduler steps (CMsrRunControl); the screen
// changes go through IMsrRunScreen.
//
// Rules the run keeps beyond the plain sequence:
// - The winch stop is the next command on the wire: it replaces whatever is
//   queued, and one that has not reached the unit when the run finishes is
//   sent again at once in mode 2. The operator is told when it never arrived.
// - The first line of every run is taken exactly once, whether the unit
//   restarts its line count for each run or continues it.
// - A recording run is refused when the encoder step gives no counts per line
//   (or a zero step), with a message naming both values.
// - A record file that can no longer be written (a write fails, a refresh
//   sync fails, or the file loses its name because it or its folder was
//   removed) ends the run at once, the winch stop first; what was lost is
//   told with the file's name. Checked in every step, never waiting.
// - Lost records and a failed export are shown, never dropped silently.
// - Lines the unit's ring overran are still filled with copies (one record per
//   step), but counted: on screen during the run, in a message after it, and
//   as ranges in the run's depth file.
// - The developed-image export runs off the UI thread after the finish;
//   arming again waits until it has ended.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/command_blocks.h"
#include "device/status_record.h"
#include "device/link_scheduler.h"
#include "platform/ui_text.h"
#include "record/filled_ranges.h"
#include "record/vorl_header.h"
#include "record/vorl_writer.h"
#include "run/msr_run_screen.h"

class CLinkState;
class CPlanePicker;
class CUnitUsbCap;
class CUnitUsbMsr;
class CUnitUsbPrm;
class IClock;
class IMsrRunExport;

// The parts of the device link a run drives.
struct SMsrRunLink {
  ILinkScheduler& scheduler;
  CUnitUsbPrm& prm;
  CUnitUsbMsr& msr;
  CUnitUsbCap& cap;
  CLinkState& link;
  const IClock& clock;
};

class CMsrRun {
 public:
  enum class EArm { Armed, Cancelled, Stopped, NeedsSetup, Refused, Deferred };
  enum Phase { kIdle = 0, kStarting = 1, kRunning = 2, kStopping = 3 };

  // Measurement flags (the msr word).
  static constexpr std::uint16_t kFlagModeG = 1u << 1;
  static constexpr std::uint16_t kFlagRaise = 1u << 3;
  static constexpr std::uint16_t kFlag720 = 1u << 4;

  static constexpr std::uint64_t kRepaintMs = 100;
  static constexpr std::uint64_t kFinishGiveUpMs = 1000;
  static constexpr std::uint64_t kExitStopLimitMs = 200;
  static constexpr double kDefaultHoleDiameterMm = 40.0;

  // Shown through UiText("CMsrRun", ...).
  static constexpr const char* kMsgFileFailed = KARVO_UI_TEXT_NOOP("CMsrRun", "記録ファイル作成失敗");
  static constexpr const char* kMsgStreamFailed = KARVO_UI_TEXT_NOOP("CMsrRun", "計測開始失敗");
  static constexpr const char* kMsgParamsRefused =
      KARVO_UI_TEXT_NOOP("CMsrRun", "計測パラメータを装置が受け付けませんでした。計測を開始しません。");
  static constexpr const char* kMsgStopUndelivered =
      KARVO_UI_TEXT_NOOP("CMsrRun", "ウインチ停止命令を送れませんでした。ウインチを確認してください。");
  // The look's state, not its text: the view shows its own translated button text.
  static constexpr const char* kArmStartText = KARVO_UI_TEXT_NOOP("CKarvoView", "計測開始(F8)");
  static constexpr const char* kArmStopText = KARVO_UI_TEXT_NOOP("CKarvoView", "計測停止(F8)");

  // `params` is the view's measurement parameter block (request 0x82);
  // `screen` may be set later; `exporter` may be null (no JPEG).
  CMsrRun(const SMsrRunLink& device, SMsrParamBlock& params, IMsrRunScreen* screen,
          IMsrRunExport* exporter);
  ~CMsrRun();
  CMsrRun(const CMsrRun&) = delete;
  CMsrRun& operator=(const CMsrRun&) = delete;

  void SetScreen(IMsrRunScreen* screen) { m_screen = screen; }
  // Folder ending in '/', and the speed warning level in percent (SpdWarnLvl).
  void SetSaveFolder(const std::string& folder) { m_folder = folder; }
  const std::string& SaveFolder() const { return m_folder; }
  void SetSpeedWarnLevel(int percent) { m_warnLevel = percent; }
  // Planar features found while the run goes and shown on its strip (setting "PickShow").
  void SetLivePicking(bool on) { m_livePicking = on; }
  // Local date and time for the header (tests fix it).
  void SetLocalTime(std::function<std::tm()> now) { m_localTime = std::move(now); }

  // The setup dialog was confirmed: the header of the next run (texts, hole diameter).
  void ConfirmSetup(const CVorlHeader& header);
  const CVorlHeader& NextHeader() const { return m_header; }
  // What the setup dialog offers first (the last confirmed texts); not a setup.
  void OfferHeader(const CVorlHeader& header) { m_header = header; }
  // The view's parameter block with the run's flags to the unit (request 0x82).
  // False when the unit did not take them (not sent, or refused).
  [[nodiscard]] bool SendParameters() { return SendParams(); }
  int SetupCount() const { return m_setupCount; }

  // Commands. 1026 (recording) / 1033 (viewing): arm, cancel or stop.
  EArm Arm(bool recording);
  // Esc: cancel when armed, stop when running; false when idle (the exit question).
  bool Escape();
  void Cancel();
  // Raise or lower: while armed the run is set up for that direction and
  // true asks the caller to post ID_APM_RUN_MEASURE; while running the same
  // direction drives again and the other one stops the winch.
  bool RodPressed(bool raise);
  // Space while running or stopping: winch stop, the run goes on.
  void StopWinch();
  // ID_APM_RUN_MEASURE.
  void OnRunMeasure();
  void Stop();
  // ID_APM_UPD_VIEW: the finish in the stopping phase, the export's progress
  // and end, an arming that waited for the export.
  void OnViewUpdate();
  // A view update without the unit: only what is told after a run (a stop that
  // never arrived, the report) and the export's progress; nothing that needs the unit.
  void OnUpdateWithoutUnit();
  // The measurement unit's per-step routine.
  void LineHandler();
  static void LineHandlerRoutine(void* run) { static_cast<CMsrRun*>(run)->LineHandler(); }
  // Power suspend or unit lost: stop at once, no wait.
  void ForcedEnd();
  // Start-up: record files of runs cut short get their pictures, one after the
  // other, between runs; `triedList` notes each export's start and end. The
  // runs given up (`givenUp`) are named in a notice.
  void RecoverRuns(std::vector<std::string> paths, std::string triedList,
                   const std::vector<std::string>& givenUp = {});
  std::size_t RecoveriesLeft() const { return m_recoveries.size(); }
  // Program end: a run in progress is stopped and finished; with `wait` its
  // export is also waited for here (else the caller polls ExportBusy()).
  void StopForExit(bool wait = true);

  bool IsArmed() const { return m_armed; }
  bool IsRunning() const { return m_running; }
  bool IsRecording() const { return m_record; }
  bool RecordFileOpen() const { return m_writer.IsOpen(); }
  bool ExportBusy() const;
  int RunPhase() const { return m_phase; }
  int PendingDrive() const { return m_pendingDrive; }
  const SMsrRunLook& Look() const { return m_look; }
  int MeasureDriveSpeed() const { return m_measureSpeed; }
  // The level chosen last: a 720-pixel run drives at it, also after a change
  // during the run; a 360-pixel run keeps its own 460 / 470.
  void SetMeasureDriveSpeed(int speed);
  std::uint16_t Flags() const { return m_flags; }
  void SetFlags(std::uint16_t flags) { m_flags = flags; }

  // Run counters.
  int FileNumber() const { return m_fileNumber; }
  const std::string& RecordPath() const { return m_path; }
  std::int32_t CurrentDepth() const { return m_currentDepth; }
  std::int32_t DistanceTravelled() const { return m_distance; }
  int LinesTaken() const { return m_linesTaken; }
  int LinesShown() const { return m_linesShown; }
  // Records of this run that are not in its file: not written, not known to be
  // on the disk after a failed sync, or every record when the file was removed.
  int LostRecords() const { return m_lostRecords; }
  // Lines of this run filled with a copy because the unit's ring overran, and where.
  int FilledLines() const { return m_filledLines; }
  const std::vector<SFilledRecords>& FilledRecords() const { return m_filled; }
  int LineStepUm() const { return m_lineStep; }
  int PixelsPerLine() const { return m_width; }

  // Encoder step that a recording run at this line step can use: it must give
  // at least one count per line and a step of at least 0.01 mm.
  static bool EncoderStepUsable(int encoderStepUm, int lineStepUm);
  static std::string EncoderStepMessage(int encoderStepUm, int lineStepUm);

 private:
  bool StartConditionsMet();
  bool EncoderRefused();
  void DeriveParameters();
  bool SendParams();
  void ApplyLook(SMsrRunLook::Phase phase);
  void FillHeader();
  void SaveStatusFields();
  void RestoreStatusFields();
  void RunFailed(const char* message);
  void SendDrive(std::uint8_t direction, int speed);
  void SendWinchStop();
  void TakeLines();
  void NoteFill(int firstFilled);
  std::string FillText() const;
  void WriteRecord();
  void ShowLine();
  void StartLivePicking();
  void ShowPicks();
  enum class EFileLoss { None, WriteFailed, SyncFailed, Removed };
  bool RecordFileSound();
  void RecordFileFailed(EFileLoss loss);
  void NoteFileLoss(EFileLoss loss);
  std::string FileLossText() const;
  void CloseRecordFile();
  void CloseRecordFileInBackground();
  void CollectRecordFileClose();
  void Finish();
  void EndRunScreen();
  void ReportFailures();
  void PollExport();
  void StartRecovery();

  SMsrRunLink m_dev;
  SMsrParamBlock& m_block;
  IMsrRunScreen* m_screen;
  IMsrRunExport* m_export;
  std::string m_folder;
  int m_warnLevel = 80;
  bool m_livePicking = false;
  std::unique_ptr<CPlanePicker> m_picker;  // during a run with live picking
  std::function<std::tm()> m_localTime;

  CVorlHeader m_header;
  int m_setupCount = 0;

  // Run state.
  bool m_armed = false;
  bool m_running = false;
  int m_phase = kIdle;
  bool m_record = false;
  int m_pendingDrive = 1;
  std::uint64_t m_stopTime = 0;
  std::uint16_t m_flags = 0x0010;
  int m_measureSpeed = 170;
  int m_levelSpeed = 170;
  std::uint8_t m_motion = SMotionCommand::kDirStop;
  int m_deferredArm = -1;  // -1 none, else the record flag of an arming that waits for the export

  // Derived for the run.
  int m_lineStep = 250;
  int m_width = 720;
  int m_recordSize = 2164;
  bool m_raise = false;
  int m_fileNumber = 0;
  std::string m_numberText;
  std::string m_path;
  CVorlWriter m_writer;

  // Counters.
  std::int32_t m_currentDepth = 0;
  std::int32_t m_distance = 0;
  int m_linesTaken = 0;
  int m_linesShown = 0;
  int m_stripRows = 0;
  bool m_baselineKnown = false;
  std::int32_t m_startDepth = 0;
  std::int32_t m_lastLineTotal = 0;
  std::uint64_t m_lastRedraw = 0;
  int m_lostRecords = 0;
  int m_filledLines = 0;
  std::vector<SFilledRecords> m_filled;
  EFileLoss m_fileLoss = EFileLoss::None;
  bool m_fileEndedRun = false;  // the run was stopped because of m_fileLoss
  std::string m_writeFailure;
  bool m_stopUndelivered = false;
  bool m_stopMessagePending = false;
  bool m_streamFailed = false;
  std::string m_exportFailure;
  bool m_reportPending = false;
  bool m_exportRunning = false;
  std::vector<std::string> m_recoveries;  // oldest last
  std::string m_triedList;
  std::string m_recovering;  // the record file of the running recovery export

  bool m_fieldsSaved = false;
  std::uint8_t m_savedFields[status_record::kRunSavedSize] = {};

  std::uint8_t m_recordBuffer[kVorlDepthTagBytes + 720 * 3] = {};
  SMsrRunLook m_look;
};
