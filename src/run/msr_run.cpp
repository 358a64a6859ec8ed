#include "run/msr_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/elapsed.h"
#include "device/link_state.h"
#include "device/motion_commands.h"
#include "device/status_record.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_msr.h"
#include "device/unit_usb_prm.h"
#include "imaging/prepare_developed_line.h"
#include "picking/plane_picker.h"
#include "platform/clock.h"
#include "run/msr_run_export.h"
#include "record/record_folder.h"
#include "run/run_recovery.h"

namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

int LineStepFor(std::uint16_t flags) { return (flags & CMsrRun::kFlag720) ? 250 : 500; }

}  // namespace

CMsrRun::CMsrRun(const SMsrRunLink& device, SMsrParamBlock& params, IMsrRunScreen* screen,
                 IMsrRunExport* exporter)
    : m_dev(device), m_block(params), m_screen(screen), m_export(exporter), m_localTime(&LocalNow) {
  m_header.m_holeDiameterMm = kDefaultHoleDiameterMm;
  m_flags = m_block.msr;
}

CMsrRun::~CMsrRun() = default;

void CMsrRun::ConfirmSetup(const CVorlHeader& header) {
  m_header = header;
  ++m_setupCount;
}

// ---- checks ----

bool CMsrRun::EncoderStepUsable(int encoderStepUm, int lineStepUm) {
  if (encoderStepUm <= 0 || lineStepUm <= 0) return false;
  const int counts = lineStepUm / encoderStepUm;
  // The header's step is whole hundredths of a millimetre per count times the counts.
  return counts > 0 && (encoderStepUm / 10) * counts > 0;
}

std::string CMsrRun::EncoderStepMessage(int encoderStepUm, int lineStepUm) {
  char text[256];
  const std::string format = UiText("CMsrRun",
                                    "エンコーダーの1パルス長 %d µm では記録間隔 %d µm の記録ができません。\n"
                                    "エンコーダー設定を確認してください。");
  std::snprintf(text, sizeof text, format.c_str(), encoderStepUm, lineStepUm);
  return text;
}

bool CMsrRun::StartConditionsMet() {
  const CLinkState& link = m_dev.link;
  if (!link.unitReady || !link.HasValidRecord()) return false;
  if (m_folder.empty() || !FolderExists(m_folder, true)) return false;
  const std::uint8_t* status = link.StatusBuffer();
  if (status_record::DriveValue(status) != 0 || status_record::MotorRpm(status) != 0) return false;
  const int number = NextFileNumber(m_folder);
  if (number < 0) return false;
  m_fileNumber = number;
  return true;
}

bool CMsrRun::EncoderRefused() {
  const int encoderStep = m_dev.prm.depthBlock.encoderStep;
  const int lineStep = LineStepFor(m_flags);
  if (EncoderStepUsable(encoderStep, lineStep)) return false;
  if (m_screen != nullptr) m_screen->ShowMessage(EncoderStepMessage(encoderStep, lineStep));
  return true;
}

bool CMsrRun::ExportBusy() const { return m_exportRunning; }

// ---- screen ----

void CMsrRun::ApplyLook(SMsrRunLook::Phase phase) {
  SMsrRunLook& look = m_look;
  look.phase = phase;
  look.recording = m_record && phase != SMsrRunLook::Phase::Idle;
  const bool busy = phase != SMsrRunLook::Phase::Idle;
  look.runSprite = busy;
  look.titleColour = look.recording ? SMsrRunLook::kTitleRun : SMsrRunLook::kTitleIdle;
  look.speedBarRunMode =
      phase == SMsrRunLook::Phase::Armed || phase == SMsrRunLook::Phase::Running;
  look.speed = busy ? SMsrRunLook::Speed::Measure : SMsrRunLook::Speed::Low;
  look.onlyMeasureSpeed = busy;
  look.measureDriveSpeed = m_measureSpeed;
  look.setupEnabled = !busy;
  look.depthButtonsVisible = !busy;
  look.armText = look.recording ? kArmStopText : kArmStartText;
  look.armEnabled = !busy || m_record;
  look.viewRunEnabled = !busy || !m_record;
  look.lostRecords = m_lostRecords;
  look.filledLines = m_filledLines;
  if (m_screen != nullptr) m_screen->ShowRunLook(look);
}

void CMsrRun::DeriveParameters() {
  m_raise = (m_flags & kFlagRaise) != 0;
  m_width = (m_flags & kFlag720) ? 720 : 360;
  m_lineStep = LineStepFor(m_flags);
  m_recordSize = kVorlDepthTagBytes + m_width * 3;
}

bool CMsrRun::SendParams() {
  m_block.msr = m_flags;
  m_block.recordStep = static_cast<std::uint16_t>(LineStepFor(m_flags));
  m_dev.prm.measurementParams = m_block;
  std::uint16_t reply = 0;
  return m_dev.prm.SendMeasurementParams(&reply) && reply == 0;
}

// ---- arming ----

CMsrRun::EArm CMsrRun::Arm(bool recording) {
  if (m_armed) {
    Cancel();
    return EArm::Cancelled;
  }
  if (m_running) {
    Stop();
    return EArm::Stopped;
  }
  if (m_setupCount == 0) return EArm::NeedsSetup;
  if (m_exportRunning) {
    m_deferredArm = recording ? 1 : 0;
    return EArm::Deferred;
  }
  m_deferredArm = -1;
  m_flags = m_block.msr;
  if (!StartConditionsMet()) return EArm::Refused;
  if (recording && EncoderRefused()) return EArm::Refused;
  m_record = recording;
  m_pendingDrive = 1;
  m_armed = true;
  m_look.fileLabel.clear();
  m_look.fileLabelColour = SMsrRunLook::kLabelBlank;
  m_lostRecords = 0;
  m_filledLines = 0;
  m_filled.clear();
  ApplyLook(SMsrRunLook::Phase::Armed);
  if (m_record && m_screen != nullptr) m_screen->SelectBackground();
  return EArm::Armed;
}

void CMsrRun::Cancel() {
  const bool wasRecording = m_record;
  m_pendingDrive = 1;
  m_armed = false;
  m_record = false;
  ApplyLook(SMsrRunLook::Phase::Idle);
  if (wasRecording && m_screen != nullptr) m_screen->SelectBackground();
}

bool CMsrRun::Escape() {
  if (m_armed) {
    Cancel();
    return true;
  }
  if (m_running) {
    Stop();
    return true;
  }
  return false;
}

bool CMsrRun::RodPressed(bool raise) {
  if (m_armed) {
    if (raise) {
      m_flags |= kFlagRaise;
    } else {
      m_flags &= static_cast<std::uint16_t>(~kFlagRaise);
    }
    m_pendingDrive = raise ? SMotionCommand::kDirRaise : SMotionCommand::kDirLower;
    (void)SendParams();  // sent again and checked at the start that follows
    DeriveParameters();
    m_measureSpeed = m_width == 360 ? (raise ? 470 : 460) : m_levelSpeed;
    if (m_screen != nullptr) {
      m_screen->LayoutDevelopedImage(m_width, m_lineStep);
      m_screen->SetSpeedRange(static_cast<int>(m_lineStep * 31.25), m_warnLevel);
    }
    ApplyLook(SMsrRunLook::Phase::Armed);
    return true;
  }
  if (m_phase == kRunning) {
    const std::uint8_t direction = raise ? SMotionCommand::kDirRaise : SMotionCommand::kDirLower;
    if (m_motion == direction || m_motion == SMotionCommand::kDirStop) {
      // The same way again, or on again after a stop: only in the run's own direction.
      if (direction == (m_raise ? SMotionCommand::kDirRaise : SMotionCommand::kDirLower))
        SendDrive(direction, m_measureSpeed);
    } else {
      SendWinchStop();
    }
  }
  return false;
}

void CMsrRun::StopWinch() {
  // A stop press always sends a stop, also while the run is stopping.
  if (m_phase == kRunning || m_phase == kStopping) SendWinchStop();
}

void CMsrRun::SetMeasureDriveSpeed(int speed) {
  m_levelSpeed = speed;
  if (!m_running || m_width == 720) m_measureSpeed = speed;
}

void CMsrRun::SendDrive(std::uint8_t direction, int speed) {
  if (direction == SMotionCommand::kDirStop) {
    SendWinchStop();
    return;
  }
  if (m_dev.prm.SendMotionCommand(motion_commands::RunWinch(direction, static_cast<std::uint16_t>(speed))))
    m_motion = direction;
}

void CMsrRun::SendWinchStop() {
  // In a run first in the queue; its delivery is tracked (StopDelivery) and the finish sends it again.
  (void)m_dev.prm.SendMotionCommand(motion_commands::StopWinch());
  m_motion = SMotionCommand::kDirStop;
}

// ---- start ----

void CMsrRun::FillHeader() {
  CVorlHeader& h = m_header;
  const std::tm t = m_localTime();
  h.m_year = t.tm_year + 1900;
  h.m_month = t.tm_mon + 1;
  h.m_day = t.tm_mday;
  h.m_hour = t.tm_hour;
  h.m_minute = t.tm_min;
  h.m_second = t.tm_sec;
  h.m_startDepthM = m_currentDepth / 1000000.0;
  const int encoderStep = m_dev.prm.depthBlock.encoderStep;
  h.m_countsPerLine = encoderStep > 0 ? m_lineStep / encoderStep : 0;
  h.m_countLengthMm = encoderStep / 1000.0;
  h.m_direction = m_raise ? 'U' : 'D';
  if (m_flags & kFlagModeG) {
    h.m_modeLetter = 'G';
    h.m_referenceAngle = 0.0;
  } else {
    h.m_modeLetter = 'M';
    h.m_referenceAngle = -90.0;
  }
  h.m_pixelsPerLine = m_width;
  h.m_bytesPerPixel = 3;
  h.m_rotationAngle = 0.0;
  h.ComputeLineStep();
  h.StampFromDateTime();
}

void CMsrRun::SaveStatusFields() {
  if (!m_fieldsSaved) {
    const std::uint8_t* s = m_dev.link.StatusBuffer();
    std::memcpy(m_savedFields, s + status_record::kRunSavedOffset, sizeof m_savedFields);
    m_fieldsSaved = true;
  }
  m_dev.link.runLayout = true;
}

void CMsrRun::RestoreStatusFields() {
  if (m_fieldsSaved) {
    std::uint8_t* s = m_dev.link.StatusBuffer();
    std::memcpy(s + status_record::kRunSavedOffset, m_savedFields, sizeof m_savedFields);
    m_fieldsSaved = false;
  }
  m_dev.link.runLayout = false;
}

void CMsrRun::RunFailed(const char* message) {
  m_phase = kIdle;
  m_dev.cap.StartLiveCapture();
  if (m_screen != nullptr) m_screen->ShowMessage(UiText("CMsrRun", message));
  m_record = true;  // so that the cancel restores the recording look
  Cancel();
}

void CMsrRun::OnRunMeasure() {
  if (!m_armed) return;  // a stale post: cancelled meanwhile
  m_armed = false;
  if (!StartConditionsMet() || (m_record && EncoderRefused())) {
    Cancel();
    return;
  }
  // A unit without this run's parameters would record with others, or not at
  // all: the run does not start and the operator is told (no file is made).
  if (!SendParams()) {
    RunFailed(kMsgParamsRefused);
    return;
  }
  DeriveParameters();

  const std::uint8_t* status = m_dev.link.StatusBuffer();
  m_currentDepth = status_record::Depth(status);
  m_startDepth = m_currentDepth;
  m_distance = 0;
  m_linesTaken = 0;
  m_linesShown = 0;
  m_lostRecords = 0;
  m_filledLines = 0;
  m_filled.clear();
  m_fileLoss = EFileLoss::None;
  m_fileEndedRun = false;
  m_writeFailure.clear();
  m_stopUndelivered = false;
  m_baselineKnown = false;
  m_phase = kStarting;
  FillHeader();
  m_numberText = RecordNumberText(m_fileNumber);
  m_path = RecordFilePath(m_folder, m_fileNumber);

  if (m_dev.scheduler.Mode() != ELinkMode::Run) {
    SMsrCtlBlock control;
    control.word6 = 66;
    control.runWord = 1;
    m_dev.msr.SetUpRun(control);
  }
  if (m_screen != nullptr) {
    SMsrRunStrip strip;
    strip.width = m_width;
    strip.lineStepUm = m_lineStep;
    strip.shallower = m_raise;
    strip.startDepthUm = m_currentDepth;
    strip.rotationAngle = m_header.m_rotationAngle;
    m_stripRows = m_screen->StartDevelopedImage(strip);
    m_screen->SetSpeedRange(static_cast<int>(m_lineStep * 31.25), m_warnLevel);
  }
  StartLivePicking();
  if (m_dev.scheduler.Mode() == ELinkMode::Polling) m_dev.cap.StopLiveCapture();

  if (m_record && !m_writer.Create(m_path, m_header)) {
    RunFailed(kMsgFileFailed);
    return;
  }

  SaveStatusFields();
  if (m_dev.scheduler.IsChangePending()) m_dev.scheduler.Step();
  const int stepped = m_dev.scheduler.RequestMode(ELinkMode::Run);
  if (!stepped || m_dev.scheduler.Mode() != ELinkMode::Run) {
    RestoreStatusFields();
    CloseRecordFile();  // stays on disk with its header and no records
    RunFailed(kMsgStreamFailed);
    return;
  }

  m_linesTaken = 0;
  m_lastRedraw = m_dev.clock.NowMs();
  m_running = true;
  m_phase = kRunning;
  if (m_record) {
    m_look.fileLabel = m_numberText + ".vorlx";
    m_look.fileLabelColour = SMsrRunLook::kLabelRecording;
  } else {
    m_look.fileLabel.clear();
    m_look.fileLabelColour = SMsrRunLook::kLabelBlank;
  }
  ApplyLook(SMsrRunLook::Phase::Running);
  if (m_screen != nullptr) {
    m_screen->BeginRunSnapshots(m_fileNumber);
    if (m_record) m_screen->TakeSnapshot();
    m_screen->Redraw();
  }
  const std::uint8_t drive = (m_pendingDrive == SMotionCommand::kDirLower ||
                              m_pendingDrive == SMotionCommand::kDirRaise)
                                 ? static_cast<std::uint8_t>(m_pendingDrive)
                                 : static_cast<std::uint8_t>(SMotionCommand::kDirStop);
  SendDrive(drive, m_measureSpeed);
}

// ---- lines ----

void CMsrRun::LineHandler() {
  if (m_phase != kRunning) return;
  if (!RecordFileSound()) return;
  const CLinkState& link = m_dev.link;
  const std::uint8_t* buffer = link.StatusBuffer();
  if (!link.HasValidRecord() || status_record::Type(buffer) != status_record::kTypeWithRing) return;
  const status_record::SLineRingHeader ring =
      status_record::ReadRingHeader(buffer + status_record::kExtensionOffset);
  if (!status_record::IsRingUsable(ring)) return;

  const int shownBefore = m_linesShown;
  if (!m_baselineKnown) {
    // Lines of this run so far follow from the travel since the start, so the
    // unit may restart its count for each run or carry it on.
    const std::int64_t travel = std::llabs(static_cast<long long>(status_record::Depth(buffer)) - m_startDepth);
    std::int64_t due = travel / m_lineStep;
    if (due > ring.lineTotal) due = ring.lineTotal;
    m_lastLineTotal = static_cast<std::int32_t>(ring.lineTotal - due);
    m_baselineKnown = true;
  }
  int n = static_cast<std::int16_t>(static_cast<std::uint16_t>(ring.lineTotal - m_lastLineTotal));
  if (n > 0) {
    const int slots = static_cast<int>(status_record::kRingSlots);
    std::int32_t lastDepth = m_currentDepth;
    if (n > slots) {
      // Lost lines: copies of the oldest line still held keep one record per step.
      const std::uint8_t* oldest = status_record::RingSlot(buffer, ring.nextSlot);
      PrepareDevelopedLine(oldest, m_header.m_rotationAngle, m_width, m_recordBuffer + kVorlDepthTagBytes);
      // A record that could not be written has ended the run: no line after it is taken.
      const int firstFilled = m_linesTaken;
      for (int i = 0; i < n - slots && m_phase == kRunning; ++i) {
        WriteRecord();
        ShowLine();
        m_distance += m_lineStep;
        ++m_linesTaken;
        m_currentDepth += m_raise ? -m_lineStep : m_lineStep;
      }
      NoteFill(firstFilled);
      n = slots;
    }
    bool slotTaken = false;
    for (int i = 0; i < n && m_phase == kRunning; ++i) {
      const int index = (ring.nextSlot - n + i + 2 * slots) % slots;
      const std::uint8_t* slot = status_record::RingSlot(buffer, static_cast<std::size_t>(index));
      PrepareDevelopedLine(slot, m_header.m_rotationAngle, m_width, m_recordBuffer + kVorlDepthTagBytes);
      WriteRecord();
      ShowLine();
      lastDepth = status_record::SlotDepth(slot);
      m_distance += m_lineStep;
      ++m_linesTaken;
      slotTaken = true;
    }
    if (slotTaken) m_currentDepth = lastDepth + (m_raise ? -m_lineStep : m_lineStep);
    if (m_linesShown > m_stripRows && m_screen != nullptr) m_screen->FollowDepth(lastDepth);
    m_lastLineTotal = ring.lineTotal;
  }

  const bool shown = m_linesShown != shownBefore;
  const std::uint64_t now = m_dev.clock.NowMs();
  const std::uint64_t elapsed = ElapsedMs(now, m_lastRedraw);
  if (!shown && elapsed < kRepaintMs) return;
  if (elapsed >= kRepaintMs) m_lastRedraw = now;
  if (m_screen == nullptr) return;
  if (shown) m_screen->RepaintDevelopedImage();
  m_screen->PaintRingImageIfNew();
  if (elapsed >= kRepaintMs) m_screen->RefreshStatusDuringRun();
}

// Told on screen at once; written to the depth file and told in a message after the run.
void CMsrRun::NoteFill(int firstFilled) {
  const int lines = m_linesTaken - firstFilled;
  if (lines <= 0) return;
  m_filledLines += lines;
  m_filled.push_back({firstFilled, lines});
  m_look.filledLines = m_filledLines;
  m_look.fileLabelColour = SMsrRunLook::kLabelError;
  if (m_screen != nullptr) m_screen->ShowRunLook(m_look);
}

std::string CMsrRun::FillText() const {
  if (m_filledLines == 0) return {};
  char text[400];
  std::snprintf(text, sizeof text,
                UiText("CMsrRun", "装置から間に合って受け取れなかった %d ライン（%d か所）は、その次のラインの複製で埋めてあります。\n").c_str(),
                m_filledLines, static_cast<int>(m_filled.size()));
  return text;
}

void CMsrRun::ShowLine() {
  if (m_screen != nullptr) m_screen->AppendDevelopedLine(m_recordBuffer + kVorlDepthTagBytes, m_width);
  if (m_picker && m_screen != nullptr) {
    // At the depth the record file gives the line: one step per line from the start.
    const std::int64_t depth = m_startDepth + std::int64_t{m_raise ? -1 : 1} * m_linesShown * m_lineStep;
    m_picker->AddLine(static_cast<std::int32_t>(depth), m_recordBuffer + kVorlDepthTagBytes);
    ShowPicks();
  }
  ++m_linesShown;
}

void CMsrRun::ShowPicks() {
  if (!m_picker || m_screen == nullptr) return;
  for (const SPlanePick& pick : m_picker->TakePicks())
    m_screen->ShowPlaneTrace(pick.depthUm, pick.heightMm, pick.phaseDeg, pick.kind == EPlaneKind::Fracture);
}

void CMsrRun::StartLivePicking() {
  m_picker.reset();
  if (!m_livePicking || m_screen == nullptr) return;
  SPickerSetup setup;
  setup.pixelsPerLine = m_width;
  setup.lineStepUm = m_lineStep;
  setup.directionSign = m_raise ? -1 : 1;
  setup.holeDiameterMm = m_header.m_holeDiameterMm;
  setup.rotationDeg = m_header.m_rotationAngle;
  setup.modeLetter = m_header.m_modeLetter;
  setup.referenceDeg = m_header.m_referenceAngle;
  m_picker = std::make_unique<CPlanePicker>(setup);
}

void CMsrRun::WriteRecord() {
  if (!m_record || !m_writer.IsOpen()) return;
  CVorlWriter::PutDepthTag(m_recordBuffer, m_distance / 10);
  const bool ok = m_writer.AppendRawRecord(
      std::span<const std::uint8_t>(m_recordBuffer, static_cast<std::size_t>(m_recordSize)));
  // Written, but its refresh point found an earlier sync failed; else not written.
  if (!ok)
    RecordFileFailed(m_writer.Failure() == VorlWriteFailure::Sync ? EFileLoss::SyncFailed : EFileLoss::WriteFailed);
}

// ---- record file failures ----

// Looked at in every step without waiting: the refresh sync only when it has
// ended, the file's name with one fstat (writes to a removed file still succeed).
bool CMsrRun::RecordFileSound() {
  if (!m_record || !m_writer.IsOpen()) return true;
  if (!m_writer.PollRefreshSync()) {
    RecordFileFailed(EFileLoss::SyncFailed);
    return false;
  }
  if (!m_writer.StillOnDisk()) {
    RecordFileFailed(EFileLoss::Removed);
    return false;
  }
  return true;
}

// Nothing more can be recorded: the winch must not go on without a record,
// so the run ends as a stop does (winch stop queued first, on the wire next step).
void CMsrRun::RecordFileFailed(EFileLoss loss) {
  NoteFileLoss(loss);
  m_fileEndedRun = true;
  Stop();
}

void CMsrRun::NoteFileLoss(EFileLoss loss) {
  m_fileLoss = loss;
  switch (loss) {
    case EFileLoss::None:
      return;
    case EFileLoss::WriteFailed:
      ++m_lostRecords;
      break;
    case EFileLoss::SyncFailed:
      m_lostRecords = m_writer.RecordsWritten() - m_writer.DurableRecords();
      break;
    case EFileLoss::Removed:
      m_lostRecords = m_writer.RecordsWritten();
      break;
  }
  // The headline names a removed file; the writer's reason would only repeat it.
  if (loss != EFileLoss::Removed) m_writeFailure = m_writer.FailureText();
  m_look.lostRecords = m_lostRecords;
  m_look.fileLabelColour = SMsrRunLook::kLabelError;
}

std::string CMsrRun::FileLossText() const {
  std::string headline;
  const char* countFormat = nullptr;
  switch (m_fileLoss) {
    case EFileLoss::None:
      return {};
    case EFileLoss::WriteFailed:
      headline = UiText("CMsrRun", "記録ファイル %1 に書き込めなくなったため、計測を止めました。");
      countFormat = KARVO_UI_TEXT_NOOP("CMsrRun", "記録できなかったライン: %d\n");
      break;
    case EFileLoss::SyncFailed:
      headline = UiText("CMsrRun", "記録ファイル %1 の記録がディスクに届いたか確かめられないため、計測を止めました。");
      countFormat = KARVO_UI_TEXT_NOOP("CMsrRun", "ディスクに届いていないおそれのあるライン: %d\n");
      break;
    case EFileLoss::Removed:
      headline = m_fileEndedRun
                     ? UiText("CMsrRun", "記録ファイル %1 がディスクから消えたため（ファイルかフォルダーが削除されました）、計測を止めました。")
                     : UiText("CMsrRun", "記録ファイル %1 がディスクから消えました（ファイルかフォルダーが削除されました）。");
      countFormat = KARVO_UI_TEXT_NOOP("CMsrRun", "失われたライン: %d\n");
      break;
  }
  char count[200];
  std::snprintf(count, sizeof count, UiText("CMsrRun", countFormat).c_str(), m_lostRecords);
  return WithArg(headline, m_path) + "\n" + count;
}

// ---- stop, finish, forced end ----

void CMsrRun::CloseRecordFile() {
  if (!m_writer.IsOpen()) return;
  if (!m_writer.Close() && m_writeFailure.empty()) m_writeFailure = m_writer.FailureText();
}

// At a run's end the final sync goes to a worker thread, so the stop never
// waits for the disk; its outcome joins the run's report.
void CMsrRun::CloseRecordFileInBackground() {
  // The stop's own look at the name: a removed file is neither exported nor reported as kept.
  if (m_writer.IsOpen() && m_fileLoss == EFileLoss::None && !m_writer.StillOnDisk()) NoteFileLoss(EFileLoss::Removed);
  m_writer.CloseInBackground();
}

void CMsrRun::CollectRecordFileClose() {
  if (!m_writer.FinishClose() && m_writeFailure.empty()) m_writeFailure = m_writer.FailureText();
}

void CMsrRun::Stop() {
  if (m_phase != kRunning) return;
  // The winch first: the stop replaces anything queued and goes out next tick.
  SendWinchStop();
  m_dev.msr.RequestStop();
  CloseRecordFileInBackground();
  m_phase = kStopping;
  m_stopTime = m_dev.clock.NowMs();
  if (m_record) {
    m_block.word4 = static_cast<std::uint32_t>(m_currentDepth);
    m_look.fileLabel.clear();
    if (m_lostRecords == 0 && m_filledLines == 0) m_look.fileLabelColour = SMsrRunLook::kLabelBlank;
    if (m_screen != nullptr) m_screen->TakeSnapshot();
  }
  RestoreStatusFields();
  if (m_screen != nullptr) m_screen->EndRunSnapshots();
  if (m_picker) {
    // Planes cut by the run's end are judged now.
    m_picker->Finish();
    ShowPicks();
    m_picker.reset();
  }
  ApplyLook(SMsrRunLook::Phase::Stopping);
}

void CMsrRun::Finish() {
  ILinkScheduler& scheduler = m_dev.scheduler;
  // Ended at once (exit, suspend): the queued winch stop goes out in one more run step, ahead of
  // the measurement-off that leaving the run mode would send first.
  if (scheduler.Mode() == ELinkMode::Run && m_dev.link.unitReady && m_dev.prm.StopOutstanding())
    scheduler.Step();
  if (scheduler.Mode() == ELinkMode::Run && m_dev.link.unitReady) scheduler.RequestMode(ELinkMode::Polling);
  if (m_dev.prm.StopOutstanding()) {
    // Not on the wire yet: mode 2 sends at once. Still in mode 3 (a mode change was pending),
    // it is queued, and the link sends it first as the mode is left.
    SendWinchStop();
    m_stopUndelivered = m_dev.prm.StopDelivery() == CUnitUsbPrm::EStopDelivery::Failed;
  }
  m_dev.prm.ForgetStop();
  m_phase = kIdle;
  m_running = false;
  if (m_record) m_block.word4 = static_cast<std::uint32_t>(m_currentDepth);
  const bool recorded = m_record;
  m_record = false;
  m_motion = SMotionCommand::kDirStop;
  ApplyLook(SMsrRunLook::Phase::Idle);
  if (m_screen != nullptr) {
    m_screen->SelectBackground();
    m_screen->Redraw();
  }
  m_dev.cap.StartLiveCapture();

  if (recorded && m_export != nullptr && m_fileLoss != EFileLoss::Removed) {
    if (m_export->Start(m_path, SRunLosses{m_filled, m_lostRecords})) {
      m_exportRunning = true;
      m_look.exportPercent = 0;
      if (m_screen != nullptr) m_screen->ShowRunLook(m_look);
    } else {
      m_exportFailure = UiText("CMsrRun", "展開画像の保存を開始できません");
    }
  }
  // Told at the next view update, never from inside a device or suspend event.
  m_stopMessagePending = m_stopUndelivered;
  m_reportPending = true;
}

void CMsrRun::OnViewUpdate() {
  if (m_phase == kStopping) {
    const bool unitDone = m_dev.msr.State() != CUnitUsbMsr::kRunning;
    if (unitDone || ElapsedMs(m_dev.clock.NowMs(), m_stopTime) >= kFinishGiveUpMs) Finish();
  } else if (m_phase == kRunning && m_dev.msr.State() == CUnitUsbMsr::kFinished &&
             !m_dev.msr.IsStopPending()) {
    // The unit never took the start: nothing would ever be recorded.
    m_streamFailed = true;
    Stop();
  }
  PollExport();
}

void CMsrRun::OnUpdateWithoutUnit() {
  if (m_phase == kIdle) PollExport();
}

void CMsrRun::RecoverRuns(std::vector<std::string> paths, std::string triedList,
                          const std::vector<std::string>& givenUp) {
  m_recoveries.assign(paths.rbegin(), paths.rend());
  m_triedList = std::move(triedList);
  if (!givenUp.empty() && m_screen != nullptr) {
    std::string names;
    for (const std::string& path : givenUp) names += (names.empty() ? "" : ", ") + path.substr(path.find_last_of('/') + 1);
    m_screen->ShowNotice(WithArg(
        UiText("CMsrRun", "途中で終わった計測 %1 の展開画像は、作成中に 2 回中断したため作成しません"), names));
  }
  PollExport();
}

void CMsrRun::StartRecovery() {
  while (!m_recoveries.empty() && m_export != nullptr) {
    const std::string path = m_recoveries.back();
    m_recoveries.pop_back();
    // Without the note a file that crashes the export would be tried at every start.
    if (!m_triedList.empty() && !AddTriedRun(m_triedList, path)) {
      m_recoveries.clear();
      if (m_screen != nullptr)
        m_screen->ShowNotice(WithArg(
            UiText("CMsrRun", "途中で終わった計測の展開画像を作成しません: %1 に書き込めません"), m_triedList));
      return;
    }
    if (m_export->Start(path, std::nullopt)) {
      m_recovering = path;
      m_exportRunning = true;
      return;
    }
  }
}

void CMsrRun::PollExport() {
  if (m_exportRunning && m_export != nullptr) {
    std::string failure;
    if (m_export->TakeFinished(&failure)) {
      m_exportRunning = false;
      m_look.exportPercent = -1;
      if (!m_recovering.empty() && !m_triedList.empty()) (void)NoteRecoveryDone(m_triedList, m_recovering);
      if (m_recovering.empty()) {
        m_exportFailure = failure;
      } else if (m_screen != nullptr) {
        const std::string name = m_recovering.substr(m_recovering.find_last_of('/') + 1);
        m_screen->ShowNotice(
            failure.empty()
                ? WithArg(UiText("CMsrRun", "途中で終わった計測 %1 の展開画像を作成しました"), name)
                : WithArg(UiText("CMsrRun", "途中で終わった計測 %1 の展開画像を作成できません: "), name) + failure);
      }
      m_recovering.clear();
    } else {
      m_look.exportPercent = m_export->Percent();
    }
    if (m_screen != nullptr) m_screen->ShowRunLook(m_look);
  }
  if (m_stopMessagePending) {
    m_stopMessagePending = false;
    if (m_screen != nullptr) m_screen->ShowMessage(UiText("CMsrRun", kMsgStopUndelivered));
  }
  if (m_exportRunning || m_phase != kIdle) return;
  if (m_reportPending) {
    // Usually long finished: the export has read the whole file meanwhile.
    CollectRecordFileClose();
    ReportFailures();
  }
  if (m_deferredArm >= 0) {
    const bool recording = m_deferredArm == 1;
    m_deferredArm = -1;
    Arm(recording);
  }
  if (!m_armed && m_phase == kIdle) StartRecovery();
}

void CMsrRun::ReportFailures() {
  m_reportPending = false;
  std::string text;
  if (m_streamFailed) text += UiText("CMsrRun", kMsgStreamFailed) + "\n";
  text += FileLossText();
  text += FillText();
  if (!m_writeFailure.empty()) text += UiText("CMsrRun", "記録ファイル: ") + m_writeFailure + "\n";
  if (!m_exportFailure.empty()) text += UiText("CMsrRun", "展開画像: ") + m_exportFailure + "\n";
  m_streamFailed = false;
  m_fileLoss = EFileLoss::None;
  m_writeFailure.clear();
  m_exportFailure.clear();
  if (!text.empty() && m_screen != nullptr) {
    text.pop_back();
    m_screen->ShowMessage(text);
  }
}

void CMsrRun::ForcedEnd() {
  if (m_armed) {
    Cancel();
  } else if (m_running) {
    if (m_phase == kRunning) {
      SendWinchStop();
      m_dev.msr.RequestStop();
      CloseRecordFileInBackground();
      if (m_record) {
        m_block.word4 = static_cast<std::uint32_t>(m_currentDepth);
        m_look.fileLabel.clear();
        if (m_screen != nullptr) m_screen->TakeSnapshot();
      }
      RestoreStatusFields();
      if (m_screen != nullptr) m_screen->EndRunSnapshots();
    }
    // No tick will deliver a queued stop now: leave the run mode and send it at once.
    m_phase = kStopping;
    Finish();
  }
  if (m_screen != nullptr) m_screen->Redraw();
  m_dev.cap.StartLiveCapture();
}

void CMsrRun::StopForExit(bool wait) {
  m_recoveries.clear();  // the next start takes them up
  if (m_armed) Cancel();
  if (m_phase == kRunning) {
    // The winch stop reaches the unit before the measurement's stop, as on F8:
    // the finish below leaves the run mode at once. One still not delivered is
    // sent again by the finish and reported.
    (void)m_dev.prm.SendStopAndWait(motion_commands::StopWinch(), kExitStopLimitMs);
    Stop();
  }
  if (m_phase == kStopping) Finish();
  if (wait && m_exportRunning && m_export != nullptr) {
    m_export->Wait();
    PollExport();
  }
}
