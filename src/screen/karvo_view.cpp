#include "screen/karvo_view.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/accelerator_table.h"
#include "app/exit_app_dlg.h"
#include "app/karvo_doc.h"
#include "app/main_frame.h"
#include "app/posted_command.h"
#include "device/byte_order.h"
#include "device/status_record.h"
#include "imaging/frame_to_ring_bitmap.h"
#include "platform/drives.h"
#include "record/data_folder.h"
#include "record/folder_dialogs_qt.h"
#include "screen/view_controls.h"
#include "widgets/color.h"
#include "widgets/font_store.h"

using namespace view_ctl;

namespace {

const QString kGothic = QStringLiteral("MS UI Gothic");
const QString kArial = QStringLiteral("Arial");

const QFont* Font(int tenths, const QString& face, bool bold) {
  return CFontStore::GetFont(nullptr, ScaledPointSize(tenths), face, bold);
}

void DefaultMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QStringLiteral("info"), text);
}

QString Fixed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return QString::fromLatin1(text);
}

// The depth shown: micrometres truncated to whole millimetres, in metres.
QString DepthText(std::int32_t micrometres) {
  return Fixed("%.3f m ", static_cast<double>(micrometres / 1000 * 1000) / 1000000.0);
}

QString ColourSheet(ColorRef face, ColorRef text) {
  return QStringLiteral("background-color: %1; color: %2;")
      .arg(ToQColor(face).name(), ToQColor(text).name());
}

// A flat face in one colour with a thin frame, as the colour-face buttons are drawn.
QString FaceSheet(ColorRef face, ColorRef text) {
  return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #202020; }"
                        "QPushButton:disabled { color: #808080; }")
      .arg(ToQColor(face).name(), ToQColor(text).name());
}

IFolderDialogs* g_defaultFolderDialogs = nullptr;
const IDriveProbe* g_defaultDrives = nullptr;

}  // namespace

void CKarvoView::SetDefaultFolderCheck(IFolderDialogs* dialogs, const IDriveProbe* drives) {
  g_defaultFolderDialogs = dialogs;
  g_defaultDrives = drives;
}

CKarvoView::CKarvoView(CKarvoDoc* document, const SViewModes& modes, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_developerMode(modes.developer),
      m_maintenanceMode(modes.maintenance),
      m_confirmExit(&CExitAppDlg::Confirm),
      m_message(&DefaultMessage),
      m_run(std::make_unique<CNoRunControl>()),
      m_snapshot(m_live, [this](const std::string& text) { SetSnapshotText(QString::fromStdString(text)); }) {
  m_folderDialogs = g_defaultFolderDialogs;
  m_drives = g_defaultDrives;
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  CreateControls();
}

CKarvoView::~CKarvoView() {
  if (m_motorTest) delete m_motorTest.data();
}

void CKarvoView::SetMessageFunction(MessageFunction show) {
  m_message = show ? std::move(show) : MessageFunction(&DefaultMessage);
}

void CKarvoView::SetServiceModes(std::int32_t developer, std::int32_t maintenance) {
  m_developerMode = developer;
  m_maintenanceMode = maintenance;
  Control(kEncoderSetup)->setVisible(m_maintenanceMode != 0);
  Control(kMotorSpeed)->setVisible(m_developerMode != 0);
  Control(kFn)->setVisible(m_developerMode != 0);
}

void CKarvoView::SetRunControl(std::unique_ptr<IRunControl> run) {
  m_run = run ? std::move(run) : std::make_unique<CNoRunControl>();
}

CMainFrame* CKarvoView::Frame() const { return qobject_cast<CMainFrame*>(window()); }

QWidget* CKarvoView::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

std::uint64_t CKarvoView::Now() const {
  const CMainFrame* frame = Frame();
  return frame != nullptr ? const_cast<CMainFrame*>(frame)->Link().clock.NowMs() : 0;
}

// ---------------------------------------------------------------- layout

QPushButton* CKarvoView::AddButton(int id, const QString& text, const QRect& where, const QFont* font) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::number(id));
  button->setGeometry(where);
  button->setFocusPolicy(Qt::NoFocus);
  if (font != nullptr) button->setFont(*font);
  connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(static_cast<CommandId>(id)); });
  return button;
}

QLabel* CKarvoView::AddLabel(int id, const QString& text, const QRect& where, const QFont* font) {
  auto* label = new QLabel(text, this);
  label->setObjectName(QString::number(id));
  label->setGeometry(where);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  label->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
  if (font != nullptr) label->setFont(*font);
  return label;
}

void CKarvoView::CreateControls() {
  const QFont* button16 = Font(160, kGothic, false);
  const QFont* bold16 = Font(160, kGothic, true);
  const QFont* arial28 = Font(280, kArial, true);

  m_entry = new QLineEdit(this);
  m_entry->setObjectName(QString::number(kDepthEntry));
  m_entry->setFont(*arial28);
  m_entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_entry->hide();

  AddButton(kDepthConfirm, QStringLiteral("\u21B5"), {}, button16)->hide();
  AddButton(kDepthEdit, QStringLiteral("\u270E"), {}, button16);
  AddButton(kPreciseMove, QStringLiteral("\u00B1mm"), {}, Font(120, kGothic, false));
  AddButton(kDepthZero, tr("0 m"), {}, button16);

  QLabel* depth = AddLabel(kDepthDisplay, DepthText(0), {}, arial28);
  depth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QLabel* ground = AddLabel(kGroundUnit, tr("制御装置"), {}, Font(120, kGothic, false));
  ground->setStyleSheet(ColourSheet(0x005500, 0x000000));
  AddLabel(kFileName, QString(), {}, bold16);

  AddButton(kSnapshot, QStringLiteral("Snap"), {}, bold16);
  AddLabel(kSnapshotText, QString(), {}, bold16);

  auto* group = new QGroupBox(tr("昇降速度"), this);
  group->setObjectName(QString::number(kSpeedGroup));
  group->setFont(*button16);
  group->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* separator = new QFrame(this);
  separator->setObjectName(QString::number(kSeparator));
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);

  const QString speedTexts[kSpeedButtons] = {tr("高 速"), tr("低 速"), tr("微 速"), tr("計測")};
  for (int i = 0; i < kSpeedButtons; ++i) m_speedButtons[i] = AddButton(kSpeedHigh + i, speedTexts[i], {}, button16);

  AddButton(kLevelUp, QStringLiteral("\u25B2"), {}, bold16);
  AddButton(kLevelDown, QStringLiteral("\u25BC"), {}, bold16);
  AddLabel(kLevelNumber, QString(), {}, bold16);
  AddLabel(kLevelSpeed, QString(), {}, bold16)->hide();

  AddButton(kRaise, tr("上昇"), {}, bold16);
  AddButton(kStop, tr("停止"), {}, bold16);
  AddButton(kLower, tr("下降"), {}, bold16);
  AddLabel(kRodSpeed, QStringLiteral("0.00 m/min"), {}, bold16);
  AddLabel(kMotorSpeed, QStringLiteral("0 rpm"), {}, bold16)->setVisible(false);

  auto* commandFrame = new QGroupBox(this);
  commandFrame->setObjectName(QString::number(kCommandFrame));
  commandFrame->setFont(*button16);
  commandFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
  AddButton(kSetup, tr("計測設定(F1)"), {}, button16);
  AddButton(kViewRun, tr("展開画像表示 (F3)"), {}, button16);
  AddButton(kRecordRun, tr("計測開始(F8)"), {}, button16);
  AddButton(kAux, tr("補助機能"), {}, button16)->hide();
  AddButton(kExit, tr("終了(Esc)"), {}, button16);
  AddButton(kEncoderSetup, tr("設定(F10)"), {}, button16)->hide();
  AddButton(kFn, QStringLiteral("FN"), {}, button16)->hide();
}

void CKarvoView::PlaceControls(int h) {
  struct SPlace { int id; QRect where; };
  const SPlace places[] = {
      {kDepthEntry, {234, 58, 181, 43}},     {kDepthConfirm, {416, 62, 36, 36}},
      {kDepthEdit, {475, 62, 36, 36}},       {kPreciseMove, {543, 65, 36, 30}},
      {kDepthZero, {155, 65, 62, 36}},       {kDepthDisplay, kDepthDisplayRect},
      {kGroundUnit, {142, 6, 108, 24}},      {kFileName, {1075, 6, 108, 24}},
      {kSnapshot, {14, 332, 78, 61}},        {kSnapshotText, {31, 405, 44, 32}},
      {kSpeedGroup, {16, 624, 217, 217}},    {kSeparator, {124, 648, 3, 192}},
      {kSpeedHigh, {140, 668, 75, 32}},      {kSpeedLow, {140, 720, 75, 32}},
      {kSpeedFine, {140, 772, 75, 32}},      {kSpeedMeasure, {34, 652, 75, 32}},
      {kLevelUp, {29, 696, 85, 42}},         {kLevelDown, {29, 784, 85, 42}},
      {kLevelNumber, {55, 745, 32, 32}},     {kLevelSpeed, {4, 745, 133, 32}},
      {kRaise, {260, 632, 94, 59}},          {kStop, {260, 707, 94, 59}},
      {kLower, {260, 782, 94, 59}},          {kRodSpeed, {440, 721, 151, 31}},
      {kMotorSpeed, {460, h - 56 < 797 ? 632 : 766, 111, 31}},
      {kCommandFrame, {396, h - 66, 858, 58}}, {kSetup, {407, h - 56, 176, 37}},
      {kViewRun, {616, h - 56, 218, 37}},    {kRecordRun, {867, h - 56, 176, 37}},
      {kAux, {1110, h - 56, 176, 37}},       {kExit, {1110, h - 56, 132, 37}},
      {kEncoderSetup, {1393, h - 56, 132, 37}}, {kFn, {1260, h - 56, 60, 37}},
  };
  for (const SPlace& p : places)
    if (QWidget* control = Control(p.id)) control->setGeometry(p.where);
}

void CKarvoView::ArrangeControls() {
  CMainFrame* frame = Frame();
  int frameHeight = 0;
  if (frame != nullptr) frameHeight = !frame->WindowRect().isEmpty() ? frame->WindowRect().height() : frame->height();
  if (frameHeight <= 0) frameHeight = height();
  m_h = frameHeight - 4;
  PlaceControls(m_h);

  ApplySettings();
  if (frame != nullptr) {
    CUnitUsbPrm& prm = frame->ParameterUnit();
    prm.circleDisplay.colourIndex = static_cast<std::uint16_t>(SmplCirIndexFromColour(m_splLnColor));
    m_measurementParams = prm.measurementParams;
    m_lineStep = prm.measurementParams.recordStep;
    m_live.Init(kLiveX, kLiveY, prm.sampleCircle, prm.circleDisplay.colourIndex);
    // Keys 1-4 select the speed buttons and Shift+F1 toggles the caption, except while the
    // depth is typed (the digits belong to the entry then).
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    m_extraKeys = new CAcceleratorFilter(
        frame,
        CAcceleratorTable({{Qt::Key_1, none, ID_APKEY_NUM1},
                           {Qt::Key_2, none, ID_APKEY_NUM2},
                           {Qt::Key_3, none, ID_APKEY_NUM3},
                           {Qt::Key_4, none, ID_APKEY_NUM4},
                           {Qt::Key_F1, Qt::ShiftModifier, ID_APM_TOGGLE_CAPTION}}),
        [this, frame](CommandId command) {
          if (m_entering && command != ID_APM_TOGGLE_CAPTION) {
            m_entry->insert(QString(QChar('1' + static_cast<int>(command - ID_APKEY_NUM1))));
            return;
          }
          frame->RouteCommand(command);
        });
  } else {
    m_live.Init(kLiveX, kLiveY, SmplCirParam{}, SmplCirIndexFromColour(m_splLnColor));
  }
  m_live.Circle().SetThickness(m_splLnThick, true);
  m_live.SetCircleVisible(true);
  m_proj.Init(this);
  m_proj.Layout(DevelopedArea(m_h), 720, 250);
  ComputeLevelSpeeds();

  if (QWidget* encoder = Control(kEncoderSetup)) encoder->setVisible(m_maintenanceMode != 0);
  if (QWidget* motor = Control(kMotorSpeed)) motor->setVisible(m_developerMode != 0);
  if (QWidget* fn = Control(kFn)) fn->setVisible(m_developerMode != 0);
  m_entry->hide();
  Control(kDepthConfirm)->hide();
  m_selectedSpeed = 1;
  ApplySpeedFaces();
  ShowLevel(false);
  RefreshRunLook();
  m_arranged = true;
}

void CKarvoView::ApplySettings() {
  if (m_document == nullptr) return;
  m_spdWarnLvl = m_document->SpdWarnLvl();
  m_splLnColor = m_document->SplLnColor();
  m_splLnThick = m_document->SplLnThick();
  m_splMoveStep = m_document->SplMoveStep();
}

void CKarvoView::ComputeLevelSpeeds() {
  std::uint16_t step = 250;
  if (CMainFrame* frame = Frame()) step = frame->ParameterUnit().depthBlock.encoderStep;
  for (int i = 0; i < kLevels; ++i)
    m_levelSpeed[i] = kLevelRpm[i] / 50.0 * (step / 1000.0 * 360.0) / 1000.0;
}

void CKarvoView::ShowLevel(bool startTimer) {
  if (auto* number = qobject_cast<QLabel*>(Control(kLevelNumber))) number->setText(QString::number(m_level + 1));
  auto* speed = qobject_cast<QLabel*>(Control(kLevelSpeed));
  if (speed == nullptr) return;
  speed->setText(Fixed("%.2f m/min", m_levelSpeed[m_level]));
  if (startTimer) {
    speed->show();
    speed->raise();
    m_levelTimer = true;
    m_levelTime = Now();
  }
}

void CKarvoView::ApplySpeedFaces() {
  for (int i = 0; i < kSpeedButtons; ++i)
    m_speedButtons[i]->setStyleSheet(FaceSheet(i == m_selectedSpeed ? 0x00FF00 : 0x005500, 0xE0E0E0));
  // The checked face is light: its text reads better dark.
  m_speedButtons[m_selectedSpeed]->setStyleSheet(FaceSheet(0x00FF00, 0x000000));
}

// ---------------------------------------------------------------- run look

ColorRef CKarvoView::TitleColour() const {
  if (!m_frameActive) return kTitleInactive;
  return m_run->IsRecording() ? kTitleRecording : kTitleIdle;
}

void CKarvoView::RefreshRunLook() {
  const bool busy = m_run->IsBusy();
  const bool recording = m_run->IsRecording();
  for (int i = 0; i < kSpeedButtons; ++i) m_speedButtons[i]->setEnabled(!busy || i == kMeasureButton);
  Control(kSetup)->setEnabled(!busy);
  Control(kDepthZero)->setVisible(!busy);
  Control(kDepthEdit)->setVisible(!busy);
  Control(kPreciseMove)->setVisible(!busy);
  if (auto* record = qobject_cast<QPushButton*>(Control(kRecordRun))) {
    record->setText(recording ? tr("計測停止(F8)") : tr("計測開始(F8)"));
    record->setEnabled(!busy || recording);
  }
  Control(kViewRun)->setEnabled(!busy || !recording);
  m_live.SetCircleVisible(!busy);
  update();
}

void CKarvoView::SetFileNameLabel(const QString& text, ColorRef ground) {
  if (auto* label = qobject_cast<QLabel*>(Control(kFileName))) {
    label->setText(text);
    label->setStyleSheet(ColourSheet(ground, 0x000000));
  }
}

void CKarvoView::SetSnapshotText(const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(Control(kSnapshotText))) label->setText(text);
}

void CKarvoView::SelectSpeedButton(int index) {
  if (index < 0 || index >= kSpeedButtons) return;
  m_selectedSpeed = index;
  ApplySpeedFaces();
}

void CKarvoView::SetSpeedTableEntry(int index, int rpm) {
  if (index >= 0 && index < kSpeedButtons) m_speeds[index] = rpm;
}

void CKarvoView::SetSpeedBarRunMode(bool run) { m_speedBarRunMode = run; }

void CKarvoView::SelectBatteryBackground() { update(); }

void CKarvoView::SetRecordingBackground(bool on) {
  m_recordingBackground = on;
  QPalette p = palette();
  p.setColor(QPalette::Window, on ? ToQColor(kRunBackground) : QApplication::palette().color(QPalette::Window));
  setPalette(p);
  update();
}

void CKarvoView::PaintLiveView() { update(kLiveArea); }

void CKarvoView::PaintDevelopedImage() { update(m_proj.Area()); }

int CKarvoView::TakeUnpaintedFrames() {
  const int n = m_unpaintedFrames;
  m_unpaintedFrames = 0;
  return n;
}

void CKarvoView::ClearStatusCopies() {
  m_statusCur.fill(0);
  m_statusPrev.fill(0);
  m_wchCur = m_wchPrev = 0;
  m_firstRefresh = 0;
}

std::int32_t CKarvoView::CopyDepth() const {
  std::int32_t depth;
  std::memcpy(&depth, m_statusCur.data() + (status_record::kOffDepth - kStatusCopyFirst), sizeof depth);
  return depth;
}

std::uint16_t CKarvoView::CopyDriveValue() const {
  std::uint16_t drive;
  std::memcpy(&drive, m_statusCur.data() + (status_record::kOffDrive - kStatusCopyFirst), sizeof drive);
  return drive;
}

// ---------------------------------------------------------------- frame hooks

void CKarvoView::SetUnitInitialised(bool initialised) {
  m_unitInitialised = initialised;
  if (initialised) SelectBatteryBackground();
}

void CKarvoView::OnUnitGone() {
  ClearStatusCopies();
  m_unitInitialised = false;
  m_run->OnUnitGone();
  PaintGroundUnit();
  RefreshRunLook();
  SelectBatteryBackground();
  if (CMainFrame* frame = Frame()) frame->CaptureUnit().StartLiveCapture();
  update();
}

void CKarvoView::RefreshStatusDisplay() { PaintGroundUnit(); }

void CKarvoView::PaintGroundUnit() {
  if (auto* ground = qobject_cast<QLabel*>(Control(kGroundUnit))) {
    const CMainFrame* frame = Frame();
    const bool up = frame != nullptr && const_cast<CMainFrame*>(frame)->Link().link.unitReady && m_unitInitialised;
    ground->setStyleSheet(ColourSheet(up ? 0x00FF00 : 0x005500, 0x000000));
  }
}

void CKarvoView::RefreshControls() {
  RefreshRunLook();
  ComputeLevelSpeeds();
  ShowLevel(false);
}

bool CKarvoView::HoldsLiveImage() const { return m_dialogOpen || m_run->IsRunning(); }

void CKarvoView::SetFrameActive(bool active) {
  m_frameActive = active;
  update(TitleBand(width()));
  update(QRect(QPoint(0, 0), QSize(width(), 40)));
}

void CKarvoView::PrepareForExit() {
  if (m_run->IsRunning()) {
    m_run->StopForExit();
    return;
  }
  CMainFrame* frame = Frame();
  if (frame == nullptr || !m_unitInitialised) return;
  // The winch's state as the unit reports it now, the view's copy when the record is not valid.
  const CLinkState& link = frame->Link().link;
  const std::uint16_t drive = link.HasValidRecord() ? status_record::DriveValue(link.StatusBuffer()) : CopyDriveValue();
  if (drive != 0) SendWinch(SMotionCommand::kDirStop, 0);
}

// ---------------------------------------------------------------- commands

bool CKarvoView::OnCommand(CommandId command) {
  if (command >= kSpeedHigh && command <= kSpeedMeasure) {
    OnSpeedButton(static_cast<int>(command) - kSpeedHigh);
    return true;
  }
  if (command >= ID_APKEY_NUM1 && command <= ID_APKEY_NUM4) {
    OnSpeedButton(static_cast<int>(command - ID_APKEY_NUM1));
    return true;
  }
  switch (command) {
    case ID_APKEY_PG_UP: OnPageUp(); return true;
    case ID_APKEY_PG_DOWN: OnPageDown(); return true;
    case kLevelUp: case ID_APKEY_F6: OnLevel(+1); return true;
    case kLevelDown: case ID_APKEY_F5: OnLevel(-1); return true;
    case kRaise: case ID_APKEY_UP: OnRaise(); return true;
    case kLower: case ID_APKEY_DOWN: OnLower(); return true;
    case kStop: case ID_APKEY_SPACE: OnStopWinch(); return true;
    case kDepthZero: OnDepthZero(); return true;
    case kDepthEdit: OpenDepthEntry(); return true;
    case kDepthConfirm: case ID_APM_ENT_KEY_DOWN: ConfirmDepthEntry(); return true;
    case kSnapshot: case ID_APKEY_F9: OnSnapshot(); return true;
    case kSetup: OnMeasurementSetup(); return true;
    case kEncoderSetup: case ID_APKEY_F10: OnEncoderSetup(); return true;
    case ID_APKEY_F12: OnMotorTest(); return true;
    case kPreciseMove: OnPreciseMove(); return true;
    case kRecordRun: m_run->OnRecordCommand(); RefreshRunLook(); return true;
    case kViewRun: m_run->OnViewCommand(); RefreshRunLook(); return true;
    case ID_APM_RUN_MEASURE: m_run->OnRunMeasure(); return true;
    case ID_APM_ESC_KEY_DOWN: OnEscKeyDown(); return true;
    case kExit: IssueExit(); return true;
    case kAux: case kFn: return true;
    case ID_APM_UPD_VIEW: OnUpdateView(); return true;
    case ID_APM_UI_EVENT: OnUiEvent(); return true;
    case ID_APM_UPD_BATT_STATUS: OnBatteryUpdate(); return true;
    case ID_APM_UPD_CAPTURE: OnCapture(); return true;
    case ID_APM_INI_WNDLOC: OnWindowPlaced(); return true;
    case ID_APM_INICHK_SAVE_FOLDER: OnSaveFolderCheck(); return true;
    default: return false;
  }
}

void CKarvoView::OnSpeedButton(int index) {
  if (m_run->IsBusy() || index == m_selectedSpeed) return;
  SelectSpeedButton(index);
  if (WinchDriven()) SendMotorSpeed(SelectedDriveSpeed());
}

void CKarvoView::OnPageUp() {
  if (m_run->IsBusy()) return;
  static constexpr int kFaster[kSpeedButtons] = {-1, 0, 1, 2};
  if (kFaster[m_selectedSpeed] >= 0) OnSpeedButton(kFaster[m_selectedSpeed]);
}

void CKarvoView::OnPageDown() {
  if (m_run->IsBusy()) return;
  static constexpr int kSlower[kSpeedButtons] = {1, 2, -1, -1};
  if (kSlower[m_selectedSpeed] >= 0) OnSpeedButton(kSlower[m_selectedSpeed]);
}

void CKarvoView::OnLevel(int delta) {
  const int level = m_level + delta;
  if (level < 0 || level >= kLevels) return;
  m_level = level;
  m_speeds[kMeasureButton] = kLevelRpm[m_level];
  ShowLevel(true);
  if (m_selectedSpeed == kMeasureButton && WinchDriven()) SendMotorSpeed(kLevelRpm[m_level]);
  Control(kLevelUp)->setEnabled(m_level < kLevels - 1);
  Control(kLevelDown)->setEnabled(m_level > 0);
}

int CKarvoView::SelectedDriveSpeed() const {
  return m_selectedSpeed == kMeasureButton ? kLevelRpm[m_level] : m_speeds[m_selectedSpeed];
}

void CKarvoView::SendWinch(std::uint8_t direction, int speed) {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return;
  SMotionCommand command;
  command.subCommand = SMotionCommand::kRunWinch;
  command.direction = direction;
  command.speed = static_cast<std::uint16_t>(speed);
  frame->ParameterUnit().SendMotionCommand(command);
}

void CKarvoView::SendMotorSpeed(int speed) {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return;
  SMotionCommand command;
  command.subCommand = SMotionCommand::kSetMotorSpeed;
  command.flag2 = 1;
  command.speed = static_cast<std::uint16_t>(speed);
  frame->ParameterUnit().SendMotionCommand(command);
}

void CKarvoView::OnRaise() {
  if (!m_unitInitialised) return;
  if (m_run->IsArmed()) return m_run->StartArmed(true);
  if (WinchDriven() && WinchLowering())
    SendWinch(SMotionCommand::kDirStop, 0);
  else
    SendWinch(SMotionCommand::kDirRaise, m_speeds[m_selectedSpeed]);
}

void CKarvoView::OnLower() {
  if (!m_unitInitialised) return;
  if (m_run->IsArmed()) return m_run->StartArmed(false);
  if (!WinchDriven() || WinchLowering())
    SendWinch(SMotionCommand::kDirLower, m_speeds[m_selectedSpeed]);
  else
    SendWinch(SMotionCommand::kDirStop, 0);
}

void CKarvoView::OnStopWinch() {
  if (m_unitInitialised) SendWinch(SMotionCommand::kDirStop, 0);
}

void CKarvoView::OnDepthZero() {
  if (m_entering || m_run->IsBusy()) return;
  m_entry->setText(QStringLiteral("0.000"));
  SetDepth(0.0);
}

void CKarvoView::OpenDepthEntry() {
  if (m_run->IsBusy() || m_entering) return;
  Control(kDepthDisplay)->hide();
  Control(kDepthConfirm)->show();
  m_entry->show();
  m_entry->setText(Fixed("%.3f", CopyDepth() / 1000000.0));
  m_entry->setFocus();
  m_entry->end(false);
  m_entering = true;
  update(kDepthDisplayRect);
}

void CKarvoView::ConfirmDepthEntry() {
  if (!m_entering) return;
  bool ok = false;
  const double value = m_entry->text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < -kDepthLimit || value > kDepthLimit) {
    ShowMessage(QStringLiteral("Invalid value."));
    m_entry->setFocus();
    return;
  }
  SetDepth(value);
  CloseDepthEntry();
}

void CKarvoView::CloseDepthEntry() {
  m_entry->hide();
  Control(kDepthConfirm)->hide();
  Control(kDepthDisplay)->show();
  m_entering = false;
  if (QWidget* edit = Control(kDepthEdit)) edit->setFocus();
  update(kEntryArea.adjusted(0, 0, 50, 0));
}

void CKarvoView::SetDepth(double metres) {
  if (auto* depth = qobject_cast<QLabel*>(Control(kDepthDisplay))) depth->setText(Fixed("%.3f m ", metres));
  const auto micrometres = static_cast<std::int32_t>(metres * 1000000.0);
  CMainFrame* frame = Frame();
  if (m_unitInitialised && frame != nullptr) {
    SDepthBlock block = frame->ParameterUnit().depthBlock;
    block.flags = 1;
    block.depth = micrometres;
    frame->ParameterUnit().SendDepthBlock(block);
  } else {
    std::memcpy(m_statusCur.data() + (status_record::kOffDepth - kStatusCopyFirst), &micrometres, sizeof micrometres);
  }
}

void CKarvoView::TakeSnapshot() {
  CMainFrame* frame = Frame();
  if (frame == nullptr || !frame->Link().link.unitReady) return;
  if (m_document != nullptr) m_snapshot.SetFolder(m_document->SaveFolder());
  m_snapshot.Take(static_cast<double>(CopyDepth() / 1000) / 1000.0);
}

void CKarvoView::OnSnapshot() {
  CMainFrame* frame = Frame();
  if (frame == nullptr || !frame->Link().link.unitReady) return;
  TakeSnapshot();
  if (!m_run->IsRunning()) {
    m_snapTimer = true;
    m_snapTime = Now();
  }
}

void CKarvoView::StopLiveImageForDialog() {
  CMainFrame* frame = Frame();
  if (frame != nullptr && frame->Scheduler().Mode() == ELinkMode::Polling) frame->CaptureUnit().StopLiveCapture();
}

void CKarvoView::LendLiveImage() {
  StopLiveImageForDialog();
  m_liveEnabled = false;
  m_liveFill = 0x808080;
  m_dialogOpen = true;
  repaint(kLiveArea);
}

void CKarvoView::TakeBackLiveImage() {
  m_dialogOpen = false;
  m_liveEnabled = true;
  m_liveFill = 0;
  StartLiveImage();
  PaintLiveView();
}

void CKarvoView::StartLiveImage() {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return;
  CUnitUsbCap& cap = frame->CaptureUnit();
  cap.SetNotifyWindow(CQtCommandPoster::TargetOf(this));
  if (!cap.IsLive()) cap.SetLiveGeometryDefaults();
  cap.StartLiveCapture();
}

void CKarvoView::OnMeasurementSetup() {
  if (m_run->IsBusy() || m_dialogOpen) return;
  LendLiveImage();
  m_run->MeasurementSetup(this);
  ApplySettings();
  m_live.Circle().SetThickness(m_splLnThick, true);
  if (CMainFrame* frame = Frame()) m_live.Circle().SetColour(frame->ParameterUnit().circleDisplay.colourIndex);
  TakeBackLiveImage();
  RefreshRunLook();
  Reactivate();
}

void CKarvoView::OnEncoderSetup() {
  if (m_maintenanceMode == 0 || m_run->IsBusy() || m_dialogOpen) return;
  if (!m_openers.encoderSetup) return;
  LendLiveImage();
  m_openers.encoderSetup(this, *this);
  ApplySettings();
  m_live.Circle().SetThickness(m_splLnThick, true);
  ComputeLevelSpeeds();
  TakeBackLiveImage();
  Reactivate();
}

void CKarvoView::OnMotorTest() {
  if (m_developerMode == 0) return;
  if (m_motorTest) {
    delete m_motorTest.data();
    Reactivate();
    return;
  }
  if (!m_openers.motorTest) return;
  m_motorTest = m_openers.motorTest(this, *this);
  if (m_motorTest) m_motorTest->show();
}

void CKarvoView::OnPreciseMove() {
  // Never while a run is armed or going: the move would drive the winch under the run.
  if (!m_unitInitialised || m_run->IsBusy() || !m_openers.preciseMove) return;
  m_openers.preciseMove(this, *this);
  Reactivate();
}

void CKarvoView::OnEscKeyDown() {
  if (m_entering) return CloseDepthEntry();
  if (m_run->IsArmed()) {
    m_run->Cancel();
    RefreshRunLook();
    return;
  }
  if (m_run->IsRunning()) {
    m_run->Stop();
    RefreshRunLook();
    return;
  }
  const bool yes = m_confirmExit && m_confirmExit(this);
  if (yes)
    IssueExit();
  else
    Reactivate();
}

void CKarvoView::IssueExit() {
  QWidget* frame = window();
  PostCommand(frame != this ? frame : nullptr, ID_APP_EXIT);
}

void CKarvoView::RequestCaptionToggle() {
  QWidget* frame = window();
  PostCommand(frame != this ? frame : nullptr, ID_APM_TOGGLE_CAPTION);
}

void CKarvoView::ShowMessage(const QString& text) {
  m_message(this, text);
  Reactivate();
}

void CKarvoView::Reactivate() {
  QWidget* top = window();
  if (top != nullptr && top->isVisible()) top->activateWindow();
}

// ---------------------------------------------------------------- refresh cycle

void CKarvoView::OnUpdateView() {
  if (m_inUpdate) return;
  m_inUpdate = true;
  CMainFrame* frame = Frame();
  if (frame != nullptr && frame->Link().link.HasValidRecord() && m_unitInitialised) {
    const std::uint8_t* record = frame->Link().link.StatusBuffer();
    if (!m_run->IsRunning()) {
      TakeOverUnitValues(record);
      std::memcpy(m_statusCur.data(), record + kStatusCopyFirst, kStatusCopyBytes);
      m_wchCur = status_record::WchByte(record);
      RefreshDisplays(record, m_firstRefresh == 0);
      m_firstRefresh = 1;
      m_statusPrev = m_statusCur;
      m_wchPrev = m_wchCur;
    }
    m_run->OnViewUpdate();
    if (m_statusReceiver != nullptr) frame->Link().poster.Post(m_statusReceiver, ID_APM_UPD_STATUS);
  }
  m_inUpdate = false;
}

void CKarvoView::TakeOverUnitValues(const std::uint8_t* record) {
  using status_record::Word;
  CUnitUsbPrm& prm = Frame()->ParameterUnit();
  CLinkState& link = Frame()->Link().link;

  // Encoder block. A step of 0 would divide by zero later: 1..10000 only.
  const std::uint16_t step = Word(record, 56);
  const std::uint16_t w58 = Word(record, 58);
  const std::uint16_t w60 = Word(record, 60);
  if (Word(record, 48) != prm.depthBlock.word0 && step >= 1 && step <= kMaxEncoderStep && w58 >= 1 &&
      w58 <= 100 && w60 <= 1) {
    prm.depthBlock.word0 = Word(record, 48);
    prm.depthBlock.flags = 0;
    prm.depthBlock.depth = static_cast<std::int32_t>(byte_order::LoadHost32(record + 52));
    prm.depthBlock.encoderStep = step;
    prm.depthBlock.word10 = w58;
    prm.depthBlock.word12 = w60;
    ComputeLevelSpeeds();
    ShowLevel(false);
  }

  // Sample circle.
  if (Word(record, status_record::kOffSmplCir) != prm.sampleCircle.stamp) {
    SmplCirParam circle;
    circle.stamp = Word(record, 68);
    circle.reserved = 0;
    circle.flag = Word(record, 72);
    circle.centreX = Word(record, 74);
    circle.centreY = Word(record, 76);
    circle.diameter = Word(record, 78);
    if (SmplCirParamIsValid(circle)) {
      link.viewFlags &= static_cast<std::uint16_t>(~1u);
      prm.sampleCircle = circle;
      m_live.SetupCircle(circle, prm.circleDisplay.colourIndex);
      if (!m_dialogOpen) PaintLiveView();
    } else {
      link.viewFlags |= 1;
    }
  }

  // Signal record.
  if (Word(record, status_record::kOffSignal) != prm.signal.stamp) {
    prm.signal.stamp = Word(record, 62);
    std::memcpy(prm.signal.bytes, record + 64, sizeof prm.signal.bytes);
  }
}

void CKarvoView::RefreshDisplays(const std::uint8_t* record, bool first) {
  const bool depthChanged = first || std::memcmp(m_statusCur.data() + 2, m_statusPrev.data() + 2, 4) != 0;
  if (depthChanged && !(first && m_entering)) {
    if (auto* depth = qobject_cast<QLabel*>(Control(kDepthDisplay))) depth->setText(DepthText(CopyDepth()));
  }
  if (auto* speed = qobject_cast<QLabel*>(Control(kRodSpeed))) {
    const int mmPerMin = std::abs(status_record::Speed(record)) * 60 / 1000;
    speed->setText(mmPerMin < 100000 ? Fixed("%.2f m/min", mmPerMin / 1000.0) : QStringLiteral("**.** m/min"));
  }
  const std::int16_t rpm = status_record::MotorRpm(record);
  const bool rpmChanged = first || std::memcmp(m_statusCur.data() + 38, m_statusPrev.data() + 38, 2) != 0;
  if (m_developerMode != 0 && rpmChanged) {
    if (auto* motor = qobject_cast<QLabel*>(Control(kMotorSpeed))) motor->setText(QStringLiteral("%1 rpm").arg(rpm));
  }
  if (first) PaintGroundUnit();
  const bool rodChanged = first || ((m_wchCur ^ m_wchPrev) & 0x40) != 0 ||
                          std::memcmp(m_statusCur.data() + 24, m_statusPrev.data() + 24, 2) != 0 || rpmChanged;
  if (rodChanged) update(QRect(kRodStateX, kRodStateY, 36, 32));
  m_winchAlarm = status_record::Word(record, status_record::kOffWord46) != 0;
}

void CKarvoView::OnUiEvent() {
  const std::uint64_t now = Now();
  if (m_snapTimer && now - m_snapTime >= kLabelShowMs) {
    m_snapTimer = false;
    SetSnapshotText(QString());
  }
  if (m_levelTimer && now - m_levelTime >= kLabelShowMs) {
    m_levelTimer = false;
    Control(kLevelSpeed)->hide();
  }
}

void CKarvoView::OnBatteryUpdate() {
  CMainFrame* frame = Frame();
  const PowerStatus now = ReadPowerStatus(frame != nullptr ? frame->PowerRoot() : std::string("/sys/class/power_supply"));
  if (m_powerShown && now == m_power) return;
  m_power = now;
  m_powerShown = true;
  update(QRect(width() - 140, 6, 140, 28));
}

void CKarvoView::OnCapture() {
  if (m_inCapture) return;
  CMainFrame* frame = Frame();
  if (frame == nullptr) return;
  m_inCapture = true;
  const std::uint8_t* latest = frame->CaptureUnit().LatestFrame();
  if (latest != nullptr && m_live.ConvertFrame({latest, kFrameBufferBytes})) {
    if (!m_run->IsRunning())
      PaintLiveView();
    else
      ++m_unpaintedFrames;
  }
  m_inCapture = false;
}

void CKarvoView::OnWindowPlaced() {
  m_windowPlaced = true;
  m_frameActive = true;
  Reactivate();
  CMainFrame* frame = Frame();
  if (frame != nullptr && !frame->DisplayLargeEnough()) {
    IssueExit();
    return;
  }
  PostCommand(this, ID_APM_UPD_BATT_STATUS);
  PostCommand(this, ID_APM_INICHK_SAVE_FOLDER);
}

void CKarvoView::OnSaveFolderCheck() {
  if (m_document == nullptr) return;
  CFolderDialogsQt qtDialogs(this);
  IFolderDialogs& dialogs = m_folderDialogs != nullptr ? *m_folderDialogs : qtDialogs;
  CPosixDriveProbe posixDrives;
  const IDriveProbe& drives = m_drives != nullptr ? *m_drives : posixDrives;
  CDataFolder check(dialogs, drives, m_documentsFolder);
  const CDataFolder::StartupOutcome outcome = check.StartupCheck(m_document->SaveFolder());
  Reactivate();
  switch (outcome.action) {
    case CDataFolder::StartupOutcome::Action::Keep:
      break;
    case CDataFolder::StartupOutcome::Action::Store:
      m_document->WriteSaveFolder(outcome.folder);
      break;
    case CDataFolder::StartupOutcome::Action::Exit:
      IssueExit();
      break;
  }
}

// ---------------------------------------------------------------- drawing and mouse

bool CKarvoView::event(QEvent* event) {
  if (event->type() == CCommandEvent::EventType()) {
    OnCommand(static_cast<CCommandEvent*>(event)->Command());
    return true;
  }
  return QWidget::event(event);
}

void CKarvoView::DrawRodState(QPainter& painter) const {
  // Down arrow while driven towards lowering, up arrow towards raising, a bar at rest.
  const QRect box(kRodStateX, kRodStateY, 32, 30);
  painter.fillRect(box, Qt::white);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0x80, 0));
  const bool driven = m_unitInitialised && WinchDriven();
  if (!driven) {
    painter.drawRect(box.adjusted(4, 12, -4, -12));
  } else if (WinchLowering()) {
    const QPoint p[3] = {{box.left() + 4, box.top() + 6}, {box.right() - 4, box.top() + 6}, {box.center().x(), box.bottom() - 4}};
    painter.drawPolygon(p, 3);
  } else {
    const QPoint p[3] = {{box.left() + 4, box.bottom() - 6}, {box.right() - 4, box.bottom() - 6}, {box.center().x(), box.top() + 4}};
    painter.drawPolygon(p, 3);
  }
}

void CKarvoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // 1. Title band, rod state, product label, unit text, area frames.
  painter.fillRect(TitleBand(width()), ToQColor(TitleColour()));
  DrawRodState(painter);
  painter.setPen(Qt::white);
  painter.setFont(*Font(160, kGothic, true));
  painter.drawText(kProductLabel, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Karvo-2"));
  if (m_entering) {
    painter.fillRect(kEntryArea, Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(*Font(280, kArial, true));
    painter.drawText(kDepthDisplayRect.translated(-2, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral(" m "));
  }
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(kLiveArea);
  if (m_arranged) painter.drawRect(DevelopedArea(m_h));
  // 3. Live view: the circle only while no run is armed or going.
  m_live.SetCircleVisible(!m_run->IsBusy());
  if (m_unitInitialised && m_liveEnabled)
    m_live.Draw(painter, true);
  else
    painter.fillRect(m_live.DestRect(), ToQColor(m_liveFill));
  // 4. Developed image.
  if (m_arranged) m_proj.Draw(painter, m_run->IsRunning());
}

void CKarvoView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (m_entering) {
      CloseDepthEntry();
      return;
    }
    if (Control(kLevelNumber)->geometry().contains(event->position().toPoint())) ShowLevel(true);
  }
  QWidget::mousePressEvent(event);
}

void CKarvoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && kDepthDisplayRect.contains(event->position().toPoint())) {
    OpenDepthEntry();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}
