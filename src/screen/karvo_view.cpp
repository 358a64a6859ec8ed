/*
 * The main screen's widget: it builds its child controls, places them, and then reacts to posted
 * commands. CreateControls makes every control with its numeric id as object name, and Control
 * finds it again by that name. ArrangeControls runs once the frame is known: it places everything
 * from fixed tables, reads the unit's parameters and sets m_arranged, which the later re-placing
 * depends on. After that, OnCommand routes clicks, keys and the periodic messages (view update, UI
 * event, capture, battery). Status records are decoded into m_operate and the status displays,
 * while m_run decides what a busy, armed or running run allows. Work on the unit's side goes
 * through the frame's executor: ToLink posts it, while LinkRun and LinkCall wait for it.
 */
#include "screen/karvo_view.h"

#include <algorithm>
#include <QApplication>
#include <QFontMetrics>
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

#include "device/link_context.h"
#include "device/link_executor.h"
#include "device/link_state.h"
#include "device/motion_commands.h"
#include "device/status_record.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_prm.h"
#include "device/usb_polling_proc.h"
#include "imaging/frame_to_ring_bitmap.h"
#include "platform/drives.h"
#include "platform/karvo_doc.h"
#include "platform/keyboard_back.h"
#include "platform/posted_command.h"
#include "record/data_folder.h"
#include "record/folder_dialogs_qt.h"
#include "screen/accelerator_table.h"
#include "screen/view_controls.h"
#include "widgets/art.h"
#include "widgets/batt_status.h"
#include "widgets/color.h"
#include "widgets/color_face_button.h"
#include "widgets/color_str_ctl.h"
#include "widgets/font_store.h"
#include "widgets/image_button.h"
#include "widgets/mini_dbg_info.h"
#include "widgets/mmt_img_button.h"
#include "widgets/sta_depth.h"
#include "widgets/sta_gnd_unit.h"
#include "widgets/sta_speed.h"

using namespace view_ctl;

namespace {

const QString kGothic = QStringLiteral("MS UI Gothic");
const QString kArial = QStringLiteral("Arial");

// `tenths` goes through ScaledPointSize before the font store is asked; callers pass 120, 160 and
// 280 with the two faces above.
const QFont* Font(int tenths, const QString& face, bool bold) {
  return CFontStore::GetFont(nullptr, ScaledPointSize(tenths), face, bold);
}

// The message function used until SetMessageFunction gets one, and again when it gets an empty
// one.
void DefaultMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QStringLiteral("info"), text);
}

// Formats one number with a printf format into a 64-byte buffer; snprintf cuts longer output
// short. The formats used here are plain ASCII, hence Latin-1.
QString Fixed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return QString::fromLatin1(text);
}

QString DepthText(std::int32_t micrometres) { return CStaDepth::DepthText(micrometres); }

// Shown as a notice by ArrangeControls and LayoutDevelopedImage when the developed image cannot be
// laid out; the text goes through UiText with the class name as context.
QString DevelopedImageFailedText() {
  return QString::fromStdString(UiText("CKarvoView", "展開画像を表示できません（メモリ不足）。記録は続きます。"));
}

// Copies the winch fields of a decoded record into what m_operate takes; used by the regular
// refresh and by StopForExit alike.
SWinchState WinchStateOf(const status_record::SStatus& status) {
  SWinchState winch;
  winch.depth = status.depth;
  winch.drive = status.drive;
  winch.lowering = status.Lowering();
  winch.running = status.Running();
  winch.motorRpm = status.motorRpm;
  return winch;
}

constexpr ColorRef kSpeedFace = 0x005500;
constexpr ColorRef kSpeedFaceChecked = 0x00FF00;
constexpr ColorRef kSpeedText = 0xE0E0E0;
constexpr ColorRef kSpeedTextChecked = 0x000000;  // the checked face is light
constexpr ColorRef kGroundUnitStart = 0x005500;
constexpr int kSpeedGroupBottom = 624 + 217;  // also the lower winch button's bottom
constexpr int kServiceFrameRight = 1525;      // the developed image's right edge
constexpr int kButtonTextMargin = 8;  // frame and a little air on both sides
// Floors for FitButtonText: it stops shrinking at 7 points or 9 pixels, so a very long text can
// still be wider than its button.
constexpr qreal kSmallestPoint = 7.0;
constexpr int kSmallestPixels = 9;

}  // namespace

// m_run starts as a CNoRunControl, so m_run is never null. The snapshot object reads the live
// square m_live and reports through ShowSnapshotResult. The controls are made here but are not
// placed until ArrangeControls.
CKarvoView::CKarvoView(CKarvoDoc* document, const SViewModes& modes, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_developerMode(modes.developer),
      m_maintenanceMode(modes.maintenance),
      m_message(&DefaultMessage),
      m_run(std::make_unique<CNoRunControl>()),
      m_snapshot(m_live, [this](const std::string& text, bool inRun) { ShowSnapshotResult(text, inRun); }) {
  // StrongFocus lets the view take keys; the buttons themselves are NoFocus so the keyboard stays
  // here.
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  CreateControls();
}

CKarvoView::~CKarvoView() {
  // The motor test window is deleted here only when it still exists; PrepareForExit and
  // OnMotorTest may already have removed it.
  if (m_motorTest) delete m_motorTest.data();
}

void CKarvoView::SetMessageFunction(MessageFunction show) {
  // An empty function restores DefaultMessage, so m_message can always be called.
  m_message = show ? std::move(show) : MessageFunction(&DefaultMessage);
}

void CKarvoView::SetServiceModes(std::int32_t developer, std::int32_t maintenance) {
  m_developerMode = developer;
  m_maintenanceMode = maintenance;
  // The encoder button follows maintenance mode, while the motor speed text and FN follow
  // developer mode.
  Control(kEncoderSetup)->setVisible(m_maintenanceMode != 0);
  Control(kMotorSpeed)->setVisible(m_developerMode != 0);
  Control(kFn)->setVisible(m_developerMode != 0);
  // The frame is placed from m_h, which only ArrangeControls sets, hence the m_arranged check.
  if (m_arranged) PlaceCommandFrame();
  // The gauges take developer mode when they are built, so a mode change rebuilds them.
  CreateGauges();
}

void CKarvoView::SetRunControl(std::unique_ptr<IRunControl> run, std::unique_ptr<IMsrRunScreen> screen) {
  // A null run falls back to CNoRunControl. The new run is given the current measure speed at
  // once, because it otherwise learns it only from OnLevel.
  m_run = run ? std::move(run) : std::make_unique<CNoRunControl>();
  m_runScreen = std::move(screen);
  m_run->SetMeasureSpeed(m_operate.MeasureSpeed());
}

void CKarvoView::SetFrame(IViewFrame* frame) {
  m_frame = frame;
  // The service link is cleared first and rebuilt from the new frame's units; a null frame leaves
  // it empty.
  m_serviceLink.reset();
  if (frame != nullptr)
    m_serviceLink.emplace(SServiceLink{frame->ParameterUnit(), frame->CaptureUnit(), frame->Link().link, &frame->Executor()});
}

void CKarvoView::ToLink(const CLinkTask& task) {
  IViewFrame* frame = Frame();
  // Without a frame the task is dropped.
  if (frame == nullptr) return;
  // A full queue: the caller waits its turn rather than lose the request.
  if (!frame->Executor().Post(task)) (void)LinkRun(&frame->Executor(), [&] { task(); });
}

// Finds the descendant whose object name is the decimal id, or null. Several callers dereference
// the result directly, so those ids must exist from CreateControls.
QWidget* CKarvoView::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

std::uint64_t CKarvoView::Now() const {
  IViewFrame* frame = Frame();
  // Milliseconds from the link's clock; 0 without a frame.
  return frame != nullptr ? frame->Link().clock.NowMs() : 0;
}

// ---------------------------------------------------------------- layout

QPushButton* CKarvoView::AddButton(int id, const QString& text, const QFont* font) {
  // The id as object name lets Control find the button. NoFocus keeps the keys on the view, and a
  // click reaches OnCommand with the id as its command.
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::number(id));
  button->setFocusPolicy(Qt::NoFocus);
  if (font != nullptr) button->setFont(*font);
  connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(static_cast<CommandId>(id)); });
  return button;
}

CColorStrCtl* CKarvoView::AddText(int id, const QString& caption, Qt::Alignment style, const QFont* font) {
  auto* text = new CColorStrCtl(caption, style, this);
  text->setObjectName(QString::number(id));
  // Texts let mouse presses through to the view, which is how mousePressEvent sees a click on the
  // level number.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (font != nullptr) {
    text->setFont(*font);
    // The font is also handed to the control's own drawing, since CColorStrCtl paints its text
    // itself.
    text->SetCtlFont(font);
  }
  return text;
}

void CKarvoView::AddPictureButton(int id, const QString& caption) {
  // The caption names the button's picture, as "PENCIL" for the depth edit.
  auto* button = new CImageButton(caption, this);
  button->setObjectName(QString::number(id));
  button->setFocusPolicy(Qt::NoFocus);
  button->SetDrawFocus(false);
  connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(static_cast<CommandId>(id)); });
}

void CKarvoView::AddMomentaryButton(int id) {
  // No geometry yet; AttachMomentaryButtons gives it its pictures and place.
  auto* button = new CMmtImgButton(this);
  button->setObjectName(QString::number(id));
  connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(static_cast<CommandId>(id)); });
}

CColorStrCtl* CKarvoView::Text(int id) const { return qobject_cast<CColorStrCtl*>(Control(id)); }

void CKarvoView::SetControlText(int id, const QString& text) {
  // Ids that are not colour texts, or do not exist, are ignored.
  if (CColorStrCtl* control = Text(id)) control->SetText(text);
}

QString CKarvoView::ControlText(int id) const {
  // A colour text is asked first, then a button; anything else gives an empty string.
  if (const CColorStrCtl* text = Text(id)) return text->Text();
  if (const auto* button = qobject_cast<QAbstractButton*>(Control(id))) return button->text();
  return {};
}

void CKarvoView::CreateControls() {
  const QFont* button16 = Font(160, kGothic, false);
  const QFont* bold16 = Font(160, kGothic, true);
  const QFont* arial28 = Font(280, kArial, true);
  constexpr Qt::Alignment kCentre = Qt::AlignCenter;
  constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

  // The depth entry stays hidden until OpenDepthEntry; CloseDepthEntry hides it again.
  m_entry = new QLineEdit(this);
  m_entry->setObjectName(QString::number(kDepthEntry));
  m_entry->setFont(*arial28);
  m_entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_entry->hide();

  AddPictureButton(kDepthConfirm, QStringLiteral("ENTLBTN"));
  Control(kDepthConfirm)->hide();
  AddPictureButton(kDepthEdit, QStringLiteral("PENCIL"));
  AddPictureButton(kPreciseMove, QStringLiteral("PRECMOV"));
  AddPictureButton(kDepthZero, QStringLiteral("DEP_ZERO"));

  // The depth starts at zero until a status record arrives.
  AddText(kDepthDisplay, DepthText(0), kRight, arial28);
  AddText(kGroundUnit, tr("制御装置"), kCentre, Font(120, kGothic, false));
  // Hidden until SetFileNameLabel is given a non-empty text.
  AddText(kFileName, QString(), kCentre, bold16)->hide();

  AddMomentaryButton(kSnapshot);
  AddText(kSnapshotText, QString(), kCentre, bold16);

  auto* group = new QGroupBox(tr("昇降速度"), this);
  group->setObjectName(QString::number(kSpeedGroup));
  group->setFont(*button16);
  // The group and the separator below only draw frames; mouse presses pass through them.
  group->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* separator = new QFrame(this);
  separator->setObjectName(QString::number(kSeparator));
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);

  // The four speed buttons get consecutive ids from kSpeedHigh, so index i here is the speed index
  // that OnCommand derives by subtracting kSpeedHigh.
  const QString speedTexts[kSpeedButtons] = {tr("高 速"), tr("低 速"), tr("微 速"), tr("計測")};
  for (int i = 0; i < kSpeedButtons; ++i) {
    auto* button = new CColorFaceButton(speedTexts[i], this);
    const int id = kSpeedHigh + i;
    button->setObjectName(QString::number(id));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(*button16);
    button->SetSetOnly(true);
    button->SetDrawFocus(false);
    button->SetFaceColors(kSpeedFace, kSpeedFaceChecked);
    button->SetTextColors(kSpeedText, kSpeedTextChecked);
    // The button checks itself on press; the view decides which one stays checked.
    connect(button, &QAbstractButton::clicked, this, [this, id] {
      OnCommand(static_cast<CommandId>(id));
      ApplySpeedFaces();
    });
    // A release also re-applies the faces, so a press that the view refused (no OnCommand change)
    // does not leave the pressed button checked.
    connect(button, &QAbstractButton::released, this, [this] { ApplySpeedFaces(); });
    m_speedButtons[i] = button;
  }

  AddMomentaryButton(kLevelUp);
  AddMomentaryButton(kLevelDown);
  AddText(kLevelNumber, QString(), kCentre, bold16);
  // The level speed only appears for a while after ShowLevel(true).
  AddText(kLevelSpeed, QString(), kCentre, bold16)->hide();

  AddMomentaryButton(kRaise);
  AddMomentaryButton(kStop);
  AddMomentaryButton(kLower);
  AddText(kRodSpeed, QStringLiteral("0.00 m/min"), kRight, bold16);
  // Shown only in developer mode, by SetServiceModes and ArrangeControls.
  AddText(kMotorSpeed, QStringLiteral("0 rpm"), kRight, bold16)->setVisible(false);

  auto* commandFrame = new QGroupBox(this);
  commandFrame->setObjectName(QString::number(kCommandFrame));
  commandFrame->setFont(*button16);
  commandFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
  AddButton(kSetup, tr("計測設定(F1)"), button16);
  AddButton(kViewRun, tr("展開画像表示 (F3)"), button16);
  AddButton(kRecordRun, tr("計測開始(F8)"), button16);
  // The buttons hidden here are shown only where the service modes are set: FN with developer
  // mode, the encoder setup with maintenance mode; the auxiliary button stays hidden.
  AddButton(kAux, tr("補助機能"), button16)->hide();
  AddButton(kExit, tr("終了(Esc)"), button16);
  AddButton(kEncoderSetup, tr("設定(F10)"), button16)->hide();
  AddButton(kFn, QStringLiteral("FN"), button16)->hide();
  AddButton(kRecordViewer, tr("記録表示(F4)"), button16);

  // Both displays bind to text controls made above, so they must come after the AddText calls.
  m_staDepth = std::make_unique<CStaDepth>(m_sta, Text(kDepthDisplay));
  m_staGround = std::make_unique<CStaGndUnit>(m_sta, Text(kGroundUnit), m_developerMode != 0);
  LoadPictures();
  // The speed bar binds to the rod and motor speed texts, so the gauges come last.
  CreateGauges();
}

void CKarvoView::LoadPictures() {
  // Both run sprites use the same mask; the rod pictures are plain images, and a missing one is
  // drawn as a white box.
  m_runIdle.LoadSprite(QString::fromLatin1(art::kRunIdle), QString::fromLatin1(art::kRunMask));
  m_runRunning.LoadSprite(QString::fromLatin1(art::kRunRunning), QString::fromLatin1(art::kRunMask));
  m_logo.LoadSprite(QString::fromLatin1(art::kLogo), QString::fromLatin1(art::kLogoMask));
  m_rodLowering = RenderArt(QString::fromLatin1(art::kRodLowering));
  m_rodRaising = RenderArt(QString::fromLatin1(art::kRodRaising));
  m_rodRest = RenderArt(QString::fromLatin1(art::kRodRest));
}

// The speed bar, battery gauge and debug panel follow the service modes, so they
// are made again when the modes change.
void CKarvoView::CreateGauges() {
  // Deleting null does nothing on the first call. The new bar keeps the stored run mode, so a mode
  // change does not lose a run's look.
  delete m_speedBar;
  m_speedBar = new CStaSpeed(m_sta, m_viewClock, m_developerMode != 0, this);
  m_speedBar->setFont(*Font(160, kGothic, true));
  m_speedBar->Bind(Text(kRodSpeed), Text(kMotorSpeed));
  m_speedBar->PlaceBar(kSpeedBarLayout);
  m_speedBar->SetRunMode(m_speedBarRunMode);
  m_speedBar->PaintBar();
  m_speedBar->show();
  // The battery gauge does not depend on the modes and is only made once.
  if (m_battery == nullptr) {
    m_battery = new CBattStatus(this);
    m_battery->RenderGauge();
  }
  delete m_debugPanel;
  m_debugPanel = new CMiniDbgInfo(m_viewClock, m_developerMode != 0, this);
  // The ground unit display is rebuilt too, because it also takes developer mode when it is built.
  m_staGround = std::make_unique<CStaGndUnit>(m_sta, Text(kGroundUnit), m_developerMode != 0);
  // Before ArrangeControls there is nothing to place against.
  if (m_arranged) PlaceGauges();
}

void CKarvoView::PlaceGauges() {
  // The gauge sits at the screen's right edge, as long as the view reaches it.
  const QScreen* display = screen();
  // The right edge is the screen width, or the view's width when that is smaller. Example: a
  // 1920-wide screen and a 1280-wide view put the gauge at x 1147.
  int right = display != nullptr ? display->geometry().width() : width();
  if (width() > 0 && width() < right) right = width();
  m_battery->Place(right - 133, 10);
  m_battery->raise();
  if (m_developerMode != 0) {
    // The debug panel is created on first placement in developer mode, at the view's width then.
    if (!m_debugPanel->Panel().Exists()) m_debugPanel->CreatePanel(width());
    m_debugPanel->move(width() - m_debugPanel->width() - 1, 39);
  }
}

// `h` is the frame's height minus 4, and the command row sits 56 above it. Example: h 900 puts the
// row at y 844. The motor speed drops to y 766 when h is at least 853, otherwise it sits at 632.
void CKarvoView::PlaceControls(int h) {
  struct SPlace { int id; QRect where; };
  // Example for the record viewer: with h 860 the row would be at 804, which is above 845 (the
  // speed group's bottom plus 4), so the button goes to 845.
  const SPlace places[] = {
      {kDepthEntry, {234, 58, 181, 43}},     {kDepthConfirm, {416, 62, 36, 36}},
      {kDepthEdit, {475, 62, 36, 36}},       {kPreciseMove, {543, 65, 36, 30}},
      {kDepthZero, {155, 65, 62, 36}},       {kDepthDisplay, kDepthDisplayRect},
      {kGroundUnit, {142, 6, 108, 24}},      {kFileName, kFileNameRect},
      {kSnapshotText, {31, 405, 44, 32}},
      {kSpeedGroup, {16, 624, 217, 217}},    {kSeparator, {124, 648, 3, 192}},
      {kSpeedHigh, {140, 668, 75, 32}},      {kSpeedLow, {140, 720, 75, 32}},
      {kSpeedFine, {140, 772, 75, 32}},      {kSpeedMeasure, {34, 652, 75, 32}},
      {kLevelNumber, {55, 745, 32, 32}},     {kLevelSpeed, {4, 745, 133, 32}},
      {kRodSpeed, {440, 721, 151, 31}},
      {kMotorSpeed, {460, h - 56 < 797 ? 632 : 766, 111, 31}},
      {kSetup, {407, h - 56, 176, 37}},
      {kViewRun, {616, h - 56, 218, 37}},    {kRecordRun, {867, h - 56, 176, 37}},
      {kAux, {1110, h - 56, 176, 37}},       {kExit, {1110, h - 56, 132, 37}},
      // Wide enough for its text at the other buttons' size; the frame grows to hold it.
      {kEncoderSetup, {kServiceFrameRight - 12 - 176, h - 56, 176, 37}}, {kFn, {1260, h - 56, 60, 37}},
      // Below the speed group and the winch buttons where the screen is too low for the command row.
      {kRecordViewer, {120, std::max(h - 56, kSpeedGroupBottom + 4), 200, 37}},
  };
  for (const SPlace& p : places) {
    QWidget* control = Control(p.id);
    // Controls that were never made are skipped; colour texts prepare their drawing once their
    // size is known.
    if (control == nullptr) continue;
    control->setGeometry(p.where);
    if (auto* text = qobject_cast<CColorStrCtl*>(control)) text->Prepare();
  }
  // The frame, the momentary buttons and the text fitting all need the new geometry, so they come
  // after the table.
  PlaceCommandFrame();
  AttachMomentaryButtons();
  // Fitting measures against the button's width, so it has to run after setGeometry.
  for (int id : {kSpeedHigh, kSpeedLow, kSpeedFine, kSpeedMeasure, kSetup, kViewRun, kRecordRun, kExit,
                 kEncoderSetup})
    FitButtonText(id);
}

void CKarvoView::PlaceCommandFrame() {
  QWidget* frame = Control(kCommandFrame);
  if (frame == nullptr) return;
  // The service buttons sit in the frame too, which then reaches the developed image's right edge.
  const bool service = m_developerMode != 0 || m_maintenanceMode != 0;
  // Example: with a service mode the frame is 1525 − 396 = 1129 wide, otherwise 858. It starts 10
  // above the command row and is 58 high, so it encloses the 37-high buttons.
  const int right = service ? kServiceFrameRight : 1254;
  frame->setGeometry(396, m_h - 66, right - 396, 58);
}

void CKarvoView::FitButtonText(int id) {
  auto* button = qobject_cast<QAbstractButton*>(Control(id));
  // A button with no width yet (not placed) keeps its font.
  if (button == nullptr || button->width() <= 0) return;
  // A longer translation gets a smaller font rather than losing its ends; the
  // texts as drawn for the screen keep theirs.
  QFont font = *Font(160, kGothic, false);
  // Example: a 176-wide button leaves 168 pixels; the font loses half a point per step until the
  // text fits, or the floor is reached.
  const int room = button->width() - kButtonTextMargin;
  const bool inPixels = font.pointSizeF() <= 0;  // the font store may size in pixels
  while (QFontMetrics(font).horizontalAdvance(button->text()) > room) {
    if (inPixels) {
      if (font.pixelSize() <= kSmallestPixels) break;
      font.setPixelSize(font.pixelSize() - 1);
    } else {
      if (font.pointSizeF() <= kSmallestPoint) break;
      font.setPointSizeF(font.pointSizeF() - 0.5);
    }
  }
  button->setFont(font);
}

void CKarvoView::AttachMomentaryButtons() {
  struct SMomentary { int id; int x, y; const SMmtArt& pictures; };
  // The places and the picture sets of the six momentary buttons; only buttons that exist and are
  // CMmtImgButton are attached.
  const SMomentary buttons[] = {
      {kSnapshot, 14, 332, art::kSnap},      {kRaise, 260, 632, art::kRaise},
      {kStop, 260, 707, art::kStop},         {kLower, 260, 782, art::kLower},
      {kLevelUp, 29, 696, art::kLevelUp},    {kLevelDown, 29, 784, art::kLevelDown},
  };
  for (const SMomentary& b : buttons)
    if (auto* button = qobject_cast<CMmtImgButton*>(Control(b.id))) {
      // Without its pictures the button keeps the table's rectangle and a caption, so it still works.
      if (!button->AttachSprites(b.x, b.y, b.pictures)) button->setGeometry(b.x, b.y, 85, 42);
    }
}

void CKarvoView::ArrangeControls() {
  IViewFrame* frame = Frame();
  int frameHeight = 0;
  // The frame's window rectangle gives the height, or the top window's height when that rectangle
  // is empty; with no frame, or a height of 0, the view's own height is used.
  if (frame != nullptr) frameHeight = !frame->WindowRect().isEmpty() ? frame->WindowRect().height() : window()->height();
  if (frameHeight <= 0) frameHeight = height();
  m_h = frameHeight - 4;
  PlaceControls(m_h);

  // The settings come first, because the circle's colour and thickness below are taken from them.
  ApplySettings();
  if (frame != nullptr) {
    CUnitUsbPrm& prm = frame->ParameterUnit();
    // The operator control now sends to the parameter unit through the executor.
    m_operateLink = std::make_unique<CPrmOperateLink>(prm, &frame->Executor());
    m_operate.AttachLink(m_operateLink.get());
    SmplCirParam circle;
    std::uint16_t colourIndex = 0;
    (void)LinkRun(&frame->Executor(), [&] {
      prm.circleDisplay.colourIndex = static_cast<std::uint16_t>(SmplCirIndexFromColour(m_splLnColor));
      m_measurementParams = prm.measurementParams;
      circle = prm.sampleCircle;
      colourIndex = prm.circleDisplay.colourIndex;
    });
    // The record step sets the speed bar's range at the first refresh.
    m_lineStep = m_measurementParams.recordStep;
    m_live.Init(kLiveX, kLiveY, circle, colourIndex);
    // Keys 1-4 select the speed buttons and Shift+F1 toggles the caption, except while the
    // depth is typed (the digits belong to the entry then).
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    m_extraKeys = new CAcceleratorFilter(
        window(),
        CAcceleratorTable({{Qt::Key_1, none, ID_APKEY_NUM1, kOnce},
                           {Qt::Key_2, none, ID_APKEY_NUM2, kOnce},
                           {Qt::Key_3, none, ID_APKEY_NUM3, kOnce},
                           {Qt::Key_4, none, ID_APKEY_NUM4, kOnce},
                           {Qt::Key_F1, Qt::ShiftModifier, ID_APM_TOGGLE_CAPTION}}),
        [this, frame](CommandId command) {
          // Only the four number keys and the caption toggle reach this function. While the depth
          // is typed, NUM1..NUM4 become the digits '1'..'4', so NUM3 inserts "3"; this needs the
          // four ids to be consecutive.
          if (m_entering && command != ID_APM_TOGGLE_CAPTION) {
            m_entry->insert(QString(QChar('1' + static_cast<int>(command - ID_APKEY_NUM1))));
            return;
          }
          frame->RouteCommand(command);
        });
  } else {
    // Without a frame the circle starts from default parameters and the document's colour.
    m_live.Init(kLiveX, kLiveY, SmplCirParam{}, SmplCirIndexFromColour(m_splLnColor));
  }
  m_live.Circle().SetThickness(m_splLnThick, true);
  m_live.SetCircleVisible(true);
  m_proj.Init(this);
  // A failed layout only shows a notice; the rest of the arrangement goes on.
  if (!m_proj.Layout(DevelopedArea(m_h), 720, 250)) ShowNotice(DevelopedImageFailedText());
  ComputeLevelSpeeds();

  if (QWidget* encoder = Control(kEncoderSetup)) encoder->setVisible(m_maintenanceMode != 0);
  if (QWidget* motor = Control(kMotorSpeed)) motor->setVisible(m_developerMode != 0);
  if (QWidget* fn = Control(kFn)) fn->setVisible(m_developerMode != 0);
  m_entry->hide();
  Control(kDepthConfirm)->hide();
  SetControlText(kDepthDisplay, DepthText(0));
  Text(kGroundUnit)->SetBkColor(kGroundUnitStart);
  // Every arrangement starts on the second speed button (low).
  m_operate.CheckSpeedButton(COperatorControl::kLow);
  ApplySpeedFaces();
  ShowLevel(false);
  // Set before PlaceGauges and RefreshRunLook, which re-place or refit only once it is true.
  m_arranged = true;
  PlaceGauges();
  RefreshRunLook();
}

void CKarvoView::ApplySettings() {
  // Without a document the previous values stay.
  if (m_document == nullptr) return;
  m_spdWarnLvl = m_document->SpdWarnLvl();
  m_splLnColor = m_document->SplLnColor();
  m_splLnThick = m_document->SplLnThick();
  m_splMoveStep = m_document->SplMoveStep();
}

void CKarvoView::ComputeLevelSpeeds() {
  // 250 is used without a frame and is also passed to LinkCall as its fallback value.
  std::uint16_t step = 250;
  if (IViewFrame* frame = Frame())
    step = LinkCall(&frame->Executor(), step, [frame] { return frame->ParameterUnit().depthBlock.encoderStep; });
  for (int i = 0; i < kLevels; ++i) m_levelSpeed[i] = COperatorControl::LevelSpeedMPerMin(i, step);
}

void CKarvoView::ShowLevel(bool startTimer) {
  const int level = m_operate.Level();
  // The level is 0-based inside and shown from 1; m_levelSpeed is indexed by it, so it stays below
  // kLevels.
  SetControlText(kLevelNumber, QString::number(level + 1));
  CColorStrCtl* speed = Text(kLevelSpeed);
  if (speed == nullptr) return;
  speed->SetText(Fixed("%.2f m/min", m_levelSpeed[level]));
  // With the timer, the speed label shows until OnUiEvent finds kLabelShowMs passed.
  if (startTimer) {
    speed->show();
    speed->raise();
    m_levelTimer = true;
    m_levelTime = Now();
  }
}

void CKarvoView::ApplySpeedFaces() {
  // Clicking checks a button by itself; this leaves only m_operate's selection checked.
  for (int i = 0; i < kSpeedButtons; ++i) m_speedButtons[i]->SetCheck(i == m_operate.SelectedSpeed());
}

// ---------------------------------------------------------------- run look

ColorRef CKarvoView::TitleColour() const {
  if (!m_frameActive) return kTitleInactive;
  return m_run->IsRecording() ? kTitleRecording : kTitleIdle;
}

void CKarvoView::RefreshRunLook() {
  // While a run is busy, only the measure speed stays selectable. Setup, the record viewer and the
  // depth buttons are locked; record stays enabled so a recording can be stopped; view is locked
  // only while busy and recording.
  const bool busy = m_run->IsBusy();
  const bool recording = m_run->IsRecording();
  for (int i = 0; i < kSpeedButtons; ++i) m_speedButtons[i]->setEnabled(!busy || i == kMeasureButton);
  Control(kSetup)->setEnabled(!busy);
  Control(kDepthZero)->setVisible(!busy);
  Control(kDepthEdit)->setVisible(!busy);
  Control(kPreciseMove)->setVisible(!busy);
  if (auto* record = qobject_cast<QPushButton*>(Control(kRecordRun))) {
    record->setText(recording ? tr("計測停止(F8)") : tr("計測開始(F8)"));
    if (m_arranged) FitButtonText(kRecordRun);
    record->setEnabled(!busy || recording);
  }
  Control(kViewRun)->setEnabled(!busy || !recording);
  Control(kRecordViewer)->setEnabled(!busy);
  m_live.SetCircleVisible(!busy);
  update();
}

void CKarvoView::ApplyRunLook(const SMsrRunLook& look) {
  // Only the step into Armed clears the snapshot text, so that a new run's count starts empty.
  const bool nowArmed = look.phase == SMsrRunLook::Phase::Armed && m_runLook.phase != SMsrRunLook::Phase::Armed;
  // The speed button follows a change of phase only: the export's progress
  // after a run must not undo a speed the operator chose meanwhile.
  const bool phaseChanged = look.phase != m_runLook.phase;
  m_runLook = look;
  if (nowArmed) SetSnapshotText(QString());
  SetRunSprite(look.runSprite);
  SetSpeedBarRunMode(look.speedBarRunMode);
  m_operate.SetSpeedEntry(kMeasureButton, look.measureDriveSpeed);
  // Outside the measure phase the second speed button (index 1, low) is selected.
  if (phaseChanged) SelectSpeedButton(look.speed == SMsrRunLook::Speed::Measure ? kMeasureButton : 1);
  RefreshRunLook();
  // Lost records show at once in the label (no box while the winch may move);
  // after the run the label carries the export's progress.
  QString label = QString::fromStdString(look.fileLabel);
  // Example: file label "A" with 3 lost records becomes "A -3"; 2 filled lines then add the
  // filled-lines text with 2.
  if (look.lostRecords > 0) label += QStringLiteral(" -%1").arg(look.lostRecords);
  // Lines filled with copies count apart from the lost ones: the file still has their records.
  if (look.filledLines > 0) label = (label + QLatin1Char(' ') + tr("補完%1").arg(look.filledLines)).trimmed();
  // An empty label with an export at 40 percent shows "JPEG 40%"; a negative percentage shows
  // nothing.
  if (label.isEmpty() && look.exportPercent >= 0) label = QStringLiteral("JPEG %1%").arg(look.exportPercent);
  SetFileNameLabel(label, look.fileLabelColour);
}

void CKarvoView::SetRunSprite(bool running) {
  // Only a change repaints, and only the sprite's rectangle.
  if (m_runSprite == running) return;
  m_runSprite = running;
  update(QRect(kRunSpriteX, kRunSpriteY, m_runIdle.Width(), m_runIdle.Height()));
}

void CKarvoView::SetSpeedBarRange(int maxSpeedUmPerS, int warnLevelPercent) {
  // The range is stored as well as handed to the bar.
  m_speedBarMax = maxSpeedUmPerS;
  m_speedBarWarn = warnLevelPercent;
  m_speedBar->SetSpeedRange(maxSpeedUmPerS, warnLevelPercent);
  m_speedBar->PaintBar();
}

void CKarvoView::LayoutDevelopedImage(int width, int lineStepUm) {
  // The run records on without the strip; the operator is told it stays empty.
  if (!m_proj.Layout(DevelopedArea(m_h), width, lineStepUm)) ShowNotice(DevelopedImageFailedText());
  // The developed image's area is repainted whether or not the layout succeeded.
  PaintDevelopedImage();
}

void CKarvoView::RefreshStatusForRun() {
  IViewFrame* frame = Frame();
  // Without a valid record the displays keep what they show.
  if (frame == nullptr || !frame->LinkView().HasValidRecord()) return;
  RefreshFromRecord(frame->LinkView().StatusBuffer());
}

// The displays from the unit's status record; the previous copy tells what changed.
void CKarvoView::RefreshFromRecord(const std::uint8_t* record) {
  // The first refresh after ClearStatusCopies redraws everything. m_statusPrev is updated only
  // afterwards, because RefreshDisplays compares against it.
  m_statusCur = status_record::Decode(record);
  m_operate.TakeStatus(WinchStateOf(m_statusCur));
  RefreshDisplays(m_firstRefresh == 0);
  m_firstRefresh = 1;
  m_statusPrev = m_statusCur;
}

void CKarvoView::ShowNotice(const QString& text) {
  // The notice label is made on first use.
  if (m_notice == nullptr) {
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->setStyleSheet(QStringLiteral("background-color: #FFFFE0; color: black; padding: 0 6px;"));
    m_notice->setFont(*Font(120, kGothic, false));
  }
  m_notice->setText(text);
  m_notice->adjustSize();
  // Placed 300 pixels left of the right edge, never left of 0; an empty text hides it. OnUiEvent
  // hides it after kNoticeMs from this time.
  m_notice->move(std::max(0, width() - m_notice->width() - 300), 8);
  m_notice->setVisible(!text.isEmpty());
  m_notice->raise();
  m_noticeTime = Now();
}

QString CKarvoView::NoticeText() const {
  return m_notice != nullptr && m_notice->isVisible() ? m_notice->text() : QString();
}

void CKarvoView::SetFileNameLabel(const QString& text, ColorRef ground) {
  CColorStrCtl* label = Text(kFileName);
  if (label == nullptr) return;
  // The label grows leftwards and keeps its right edge. Example: a 200-wide rectangle and a
  // 250-pixel text give width 262, and the left edge moves 62 to the left.
  const int width = std::max(kFileNameRect.width(), QFontMetrics(label->font()).horizontalAdvance(text) + 12);
  const QRect place = kFileNameRect.adjusted(kFileNameRect.width() - width, 0, 0, 0);
  // The control only prepares its drawing again when the place really changes.
  if (label->geometry() != place) {
    label->setGeometry(place);
    label->Prepare();
  }
  label->SetTextColored(text, ground);
  // No empty box on the title band outside a recording run.
  label->setVisible(!text.isEmpty());
}

void CKarvoView::SetSnapshotText(const QString& text) { SetControlText(kSnapshotText, text); }

void CKarvoView::SelectSpeedButton(int index) {
  // An index outside the speed buttons is ignored.
  if (index < 0 || index >= kSpeedButtons) return;
  m_operate.CheckSpeedButton(index);
  ApplySpeedFaces();
}

void CKarvoView::SetSpeedTableEntry(int index, int rpm) {
  m_operate.SetSpeedEntry(index, rpm);
}

void CKarvoView::SetSpeedBarRunMode(bool run) {
  m_speedBarRunMode = run;
  m_speedBar->SetRunMode(run);
  m_speedBar->PaintBar();
}

void CKarvoView::SelectBatteryBackground() {
  m_battery->SelectBackground();
  m_battery->update();
}

void CKarvoView::SetRecordingBackground(bool on) {
  m_recordingBackground = on;
  QPalette p = palette();
  // Off returns to the application's own window colour rather than a stored one.
  p.setColor(QPalette::Window, on ? ToQColor(kRunBackground) : QApplication::palette().color(QPalette::Window));
  setPalette(p);
  update();
}

void CKarvoView::PaintLiveView() { update(kLiveArea); }

void CKarvoView::PaintDevelopedImage() { update(m_proj.Area()); }

int CKarvoView::TakeUnpaintedFrames() {
  // OnCapture counts the frames it converted but did not paint during a run; reading the count
  // resets it.
  const int n = m_unpaintedFrames;
  m_unpaintedFrames = 0;
  return n;
}

void CKarvoView::ClearStatusCopies() {
  m_operate.ResetStatus();
  m_statusCur = {};
  m_statusPrev = {};
  // With m_firstRefresh at 0 the next record redraws all displays in full.
  m_firstRefresh = 0;
}

std::int32_t CKarvoView::CopyDepth() const { return m_operate.Winch().depth; }

std::uint16_t CKarvoView::CopyDriveValue() const { return m_operate.Winch().drive; }

// ---------------------------------------------------------------- frame hooks

void CKarvoView::SetUnitInitialised(bool initialised) {
  m_unitInitialised = initialised;
  m_operate.SetUnitInitialised(initialised);
  // The battery background follows the initialisation state; OnUnitGone selects it again when the
  // unit goes.
  if (initialised) SelectBatteryBackground();
}

void CKarvoView::OnUnitGone() {
  // The run ends first: its final snapshot is named at the depth the copies still hold.
  m_run->OnUnitGone();
  // After the run, the copies, the displays and the buttons go back to the no-unit state.
  ClearStatusCopies();
  m_unitInitialised = false;
  m_operate.SetUnitInitialised(false);
  ResetStatusDisplays();
  PaintGroundUnit();
  RefreshRunLook();
  SelectBatteryBackground();
  // Live capture is started again on the link's side, in case the unit returns.
  if (IViewFrame* frame = Frame()) {
    CUnitUsbCap* cap = &frame->CaptureUnit();
    ToLink([cap] { cap->StartLiveCapture(); });
  }
  update();
}

void CKarvoView::RefreshStatusDisplay() { PaintGroundUnit(); }

void CKarvoView::ResetStatusDisplays() {
  // What a reset screen shows: the unit's last values would read as current.
  const SStaInputs link = m_sta.current;
  m_sta.current = SStaInputs{};
  m_sta.previous = SStaInputs{};
  m_sta.current.linkUp = link.linkUp;
  m_sta.current.ready = link.ready;
  m_sta.current.valid = link.valid;
  m_sta.current.stale = link.stale;
  SetControlText(kDepthDisplay, DepthText(0));
  SetControlText(kRodSpeed, QStringLiteral("0.00 m/min"));
  SetControlText(kMotorSpeed, QStringLiteral("0 rpm"));
  m_speedBar->Redraw();
  m_speedBar->PaintBar();
  Text(kGroundUnit)->SetBkColor(kGroundUnitStart);
  // The rod state area is repainted; without the raising picture it is the 36×32 fallback box.
  update(QRect(QPoint(kRodStateX, kRodStateY), m_rodRaising.isNull() ? QSize(36, 32) : LogicalSize(m_rodRaising)));
}

void CKarvoView::PaintGroundUnit() {
  // The link may have changed without a record: take its flags, keep the record's values.
  const SStaInputs link = StaInputs(nullptr);
  m_sta.current.linkUp = link.linkUp;
  m_sta.current.ready = link.ready;
  m_sta.current.valid = link.valid;
  m_sta.current.stale = link.stale;
  m_staGround->Redraw();
}

SStaInputs CKarvoView::StaInputs(const status_record::SStatus* status) const {
  // Starts from the current inputs, so a call with no status changes only the link flags.
  SStaInputs in = m_sta.current;
  IViewFrame* frame = Frame();
  if (frame == nullptr) {
    // Without a frame the link reads as down, not ready, not valid and stale.
    in.linkUp = in.ready = in.valid = false;
    in.stale = true;
    return in;
  }
  const CLinkState& link = frame->LinkView();
  in.linkUp = link.unitMatched;
  in.ready = link.unitReady;
  in.valid = link.HasValidRecord();
  in.stale = link.linkStale;
  if (status != nullptr) {
    in.depth = status->depth;
    in.speed = status->speed;
    in.sys = status->sys;
    in.wch = status->wch;
    in.motorRpm = status->motorRpm;
  }
  return in;
}

void CKarvoView::RefreshControls() {
  RefreshRunLook();
  ComputeLevelSpeeds();
  ShowLevel(false);
}

// A dialog that borrowed the picture, or a running run, keeps the live image.
bool CKarvoView::HoldsLiveImage() const { return m_liveOwners.Lent() || m_run->IsRunning(); }

void CKarvoView::SetFrameActive(bool active) {
  m_frameActive = active;
  // The title band and the top 40 pixels are repainted, because the title colour follows the
  // activation.
  update(TitleBand(width()));
  update(QRect(QPoint(0, 0), QSize(width(), 40)));
}

void CKarvoView::PrepareForExit() {
  // Set first, so every message during the exit goes to stderr instead of a box.
  m_exiting = true;
  // The motor test stops its own drive while the unit is still open.
  if (m_motorTest) delete m_motorTest.data();
  StopForExit();
  // What the run showed last (its end-of-run report among it) is told before the end.
  m_run->ApplyScreenQueue();
  // The snapshots still being written (a run's final one) are on disk before the program ends.
  m_snapshot.Flush();
}

void CKarvoView::StopForExit() {
  // A running run gets its full stop (winch first); an armed one is cancelled, an export finishes.
  const bool running = m_run->IsRunning();
  m_run->StopForExit();
  // A running run handled its own stop, winch included, so nothing more is done here.
  if (running) return;
  IViewFrame* frame = Frame();
  // Without a frame or an initialised unit the winch is not stopped from here.
  if (frame == nullptr || !m_unitInitialised) return;
  // The winch's state as the unit reports it now, the view's copy when the record is not valid.
  const CLinkState& link = frame->LinkView();
  if (link.HasValidRecord()) m_operate.TakeStatus(WinchStateOf(status_record::Decode(link.StatusBuffer())));
  m_operate.StopForExit();
}

// ---------------------------------------------------------------- commands

bool CKarvoView::OnCommand(CommandId command) {
  // Speed buttons map to indices 0..3: kSpeedFine gives 2. The number keys NUM1..NUM4 map the same
  // way.
  if (command >= kSpeedHigh && command <= kSpeedMeasure) {
    OnSpeedButton(static_cast<int>(command) - kSpeedHigh);
    return true;
  }
  if (command >= ID_APKEY_NUM1 && command <= ID_APKEY_NUM4) {
    OnSpeedButton(static_cast<int>(command - ID_APKEY_NUM1));
    return true;
  }
  // Commands not listed return false, so the caller can pass them on.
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
    case ID_APM_RUN_SCREEN: m_run->ApplyScreenQueue(); return true;
    case ID_APM_ESC_KEY_DOWN: OnEscKeyDown(); return true;
    case kExit: IssueExit(); return true;
    // The auxiliary and FN buttons are taken and do nothing.
    case kAux: case kFn: return true;
    case kRecordViewer:
      // Only between runs; the frame hands it to the application, which owns the viewer.
      if (!m_run->IsBusy()) PostCommand(window() != this ? window() : nullptr, ID_APM_OPEN_RECORD_VIEWER);
      return true;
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
  // The faces are only re-applied when m_operate accepted the choice; the released handler
  // restores them otherwise.
  if (m_operate.SelectSpeed(index, m_run->IsBusy())) ApplySpeedFaces();
}

void CKarvoView::OnPageUp() {
  // The busy flag goes along, so m_operate can refuse a change while a run is armed or going.
  m_operate.FasterSpeed(m_run->IsBusy());
  ApplySpeedFaces();
}

void CKarvoView::OnPageDown() {
  m_operate.SlowerSpeed(m_run->IsBusy());
  ApplySpeedFaces();
}

void CKarvoView::OnLevel(int delta) {
  // A change that m_operate refuses (beyond the range) changes nothing here.
  if (!m_operate.ChangeLevel(delta)) return;
  // A run reads the 計測 speed at its start and when its rod key drives again.
  m_run->SetMeasureSpeed(m_operate.MeasureSpeed());
  ShowLevel(true);
  // The up button is disabled at the top level and the down button at level 0.
  Control(kLevelUp)->setEnabled(m_operate.Level() < kLevels - 1);
  Control(kLevelDown)->setEnabled(m_operate.Level() > 0);
}

void CKarvoView::OnRaise() {
  // Without an initialised unit the rod keys do nothing.
  if (!m_unitInitialised) return;
  // An armed run starts on the first rod key, upwards here; a running run handles the key itself;
  // only otherwise is the winch driven directly.
  if (m_run->IsArmed()) return m_run->StartArmed(true);
  if (m_run->IsRunning()) return m_run->RodWhileRunning(true);
  m_operate.Raise();
}

void CKarvoView::OnLower() {
  if (!m_unitInitialised) return;
  // As in OnRaise, with false for downwards.
  if (m_run->IsArmed()) return m_run->StartArmed(false);
  if (m_run->IsRunning()) return m_run->RodWhileRunning(false);
  m_operate.Lower();
}

void CKarvoView::OnStopWinch() {
  if (!m_unitInitialised) return;
  // A running run stops the winch its own way; otherwise m_operate stops it.
  if (m_run->IsRunning()) return m_run->StopWinchWhileRunning();
  m_operate.StopWinch();
}

void CKarvoView::OnDepthZero() {
  // Refused while typing or while a run is busy; the hidden entry also gets "0.000" so it matches
  // the display.
  if (m_entering || m_run->IsBusy()) return;
  m_entry->setText(QStringLiteral("0.000"));
  SetDepth(0.0);
}

void CKarvoView::OpenDepthEntry() {
  if (m_run->IsBusy() || m_entering) return;
  Control(kDepthDisplay)->hide();
  Control(kDepthConfirm)->show();
  m_entry->show();
  // Prefilled with the current depth: 12345678 µm shows as "12.346".
  m_entry->setText(Fixed("%.3f", CopyDepth() / 1000000.0));
  m_entry->setFocus();
  // The caret goes to the end without selecting.
  m_entry->end(false);
  m_entering = true;
  m_staDepth->SetEditing(true);
  update(kDepthDisplayRect);
}

void CKarvoView::ConfirmDepthEntry() {
  if (!m_entering) return;
  bool ok = false;
  const double value = m_entry->text().trimmed().toDouble(&ok);
  // A text that is not a number, an infinite or NaN value, or a value beyond ±kDepthLimit keeps
  // the entry open.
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
  m_staDepth->SetEditing(false);
  if (QWidget* edit = Control(kDepthEdit)) edit->setFocus();
  // The repainted area reaches 50 pixels beyond the entry rectangle.
  update(kEntryArea.adjusted(0, 0, 50, 0));
}

void CKarvoView::SetDepth(double metres) {
  // Shown once the unit took it (ShowDepth); without a unit at once.
  m_operate.PresetDepth(static_cast<std::int32_t>(metres * 1000000.0));
}

void CKarvoView::ShowDepth(std::int32_t micrometres) { SetControlText(kDepthDisplay, DepthText(micrometres)); }

void CKarvoView::TakeSnapshot() {
  // Without a ready unit no snapshot is taken.
  IViewFrame* frame = Frame();
  if (frame == nullptr || !frame->LinkView().unitReady) return;
  // The folder is read from the document each time, so a change in setup applies to the next
  // snapshot.
  if (m_document != nullptr) m_snapshot.SetFolder(m_document->SaveFolder());
  // The depth is truncated to whole millimetres first: 12345678 µm becomes 12345, which is 12.345
  // m.
  m_snapshot.Take(static_cast<double>(CopyDepth() / 1000) / 1000.0);
}

void CKarvoView::OnSnapshot() {
  IViewFrame* frame = Frame();
  if (frame == nullptr || !frame->LinkView().unitReady) return;
  TakeSnapshot();
}

void CKarvoView::ShowSnapshotResult(const std::string& text, bool inRun) {
  // Called by the snapshot object from Collect, so it runs on the view's thread.
  SetSnapshotText(QString::fromStdString(text));
  // "OK" / "NG" shows for a moment from when the file is written; a run's count stays.
  if (!inRun) {
    // Only the "OK"/"NG" text is timed; OnUiEvent clears it after kLabelShowMs.
    m_snapTimer = true;
    m_snapTime = Now();
  }
}

void CKarvoView::StopLiveImageForDialog() {
  IViewFrame* frame = Frame();
  if (frame == nullptr) return;
  // Up to a frame's end (at most 1000 ms) on the link's side; the screen goes on.
  CUsbPollingProc* scheduler = &frame->Scheduler();
  CUnitUsbCap* cap = &frame->CaptureUnit();
  ToLink([scheduler, cap] {
    // Capture is only stopped when the link is polling.
    if (scheduler->Mode() == ELinkMode::Polling) (void)cap->StopLiveCapture();
  });
}

void CKarvoView::TakeLivePicture(const void* owner, PostTarget receiver) {
  // A dialog inside a dialog of the view keeps the square grey and takes the picture on.
  if (owner == nullptr) return;
  // Only the first lender stops capture and greys the square; repaint draws it at once instead of
  // waiting for the next paint.
  const bool first = !m_liveOwners.Lent();
  m_liveOwners.Take(owner, receiver);
  if (first) {
    StopLiveImageForDialog();
    m_liveEnabled = false;
    m_liveFill = 0x808080;
    repaint(kLiveArea);
  }
  // A lender that wants frames has them sent to its receiver on the link's side.
  if (receiver != nullptr && Frame() != nullptr) {
    CUnitUsbCap* cap = &Frame()->CaptureUnit();
    ToLink([cap, receiver] { SendLiveFrames(*cap, receiver); });
  }
}

bool CKarvoView::GiveBackLivePicture(const void* owner) {
  // The receiver is read before GiveBack, which changes who holds the picture.
  const PostTarget receiver = m_liveOwners.Receiver();
  // An owner that does not hold the picture gets false and nothing changes.
  if (!m_liveOwners.GiveBack(owner)) return false;
  IViewFrame* frame = Frame();
  CUnitUsbCap* cap = frame != nullptr ? &frame->CaptureUnit() : nullptr;
  if (receiver != nullptr && cap != nullptr) {
    // Nothing may be posted to the receiver once it gave the picture back: it may be gone next.
    while (!LinkRun(&frame->Executor(), [&] { ForgetLiveFramesReceiver(*cap, receiver); })) {
    }
    // Notices already posted reach the receiver's queue now and go with it.
    frame->Link().poster.Flush();
    // The end of the frame in hand (up to 1000 ms) is waited for on the link's side.
    ToLink([cap] { (void)cap->StopLiveCapture(); });
  }
  // With a nested lender still holding, the square stays grey and live capture stays stopped.
  if (m_liveOwners.Lent()) {
    // The owner before gets the frames again, if it took them.
    const PostTarget before = m_liveOwners.Receiver();
    if (before != nullptr && cap != nullptr) ToLink([cap, before] { SendLiveFrames(*cap, before); });
    return true;
  }
  // The last owner gone: the live image, its capture and its painting resume.
  m_liveEnabled = true;
  m_liveFill = 0;
  StartLiveImage();
  PaintLiveView();
  return true;
}

void CKarvoView::StartLiveImage() {
  IViewFrame* frame = Frame();
  if (frame == nullptr) return;
  CUnitUsbCap* cap = &frame->CaptureUnit();
  // The capture unit notifies the view itself, which is how its capture commands reach OnCapture.
  const PostTarget self = CQtCommandPoster::TargetOf(this);
  ToLink([cap, self] {
    cap->SetNotifyWindow(self);
    // The live geometry is only set to defaults when capture is not already running.
    if (!cap->IsLive()) cap->SetLiveGeometryDefaults();
    cap->StartLiveCapture();
  });
}

void CKarvoView::OnMeasurementSetup() {
  // Refused while a run is busy or while a dialog already holds the live picture.
  if (m_run->IsBusy() || m_liveOwners.Lent()) return;
  LendLiveImage();
  m_run->MeasurementSetup(this);
  // The setup may change the document and the unit, so the thickness and colour are read again.
  ApplySettings();
  m_live.Circle().SetThickness(m_splLnThick, true);
  if (IViewFrame* frame = Frame()) {
    // −1 is LinkCall's fallback; the circle then keeps its colour.
    const int colour = LinkCall(&frame->Executor(), -1, [frame] {
      return static_cast<int>(frame->ParameterUnit().circleDisplay.colourIndex);
    });
    if (colour >= 0) m_live.Circle().SetColour(static_cast<std::uint16_t>(colour));
  }
  TakeBackLiveImage();
  RefreshRunLook();
  Reactivate();
}

void CKarvoView::OnEncoderSetup() {
  // Only in maintenance mode, with no busy run, no lent picture and an opener set.
  if (m_maintenanceMode == 0 || m_run->IsBusy() || m_liveOwners.Lent()) return;
  if (!m_openers.encoderSetup) return;
  LendLiveImage();
  m_openers.encoderSetup(this, *this);
  ApplySettings();
  m_live.Circle().SetThickness(m_splLnThick, true);
  // The encoder step may have changed, and the level speeds derive from it.
  ComputeLevelSpeeds();
  TakeBackLiveImage();
  Reactivate();
}

void CKarvoView::OnMotorTest() {
  if (m_developerMode == 0) return;
  // A second F12 closes the open test window instead of opening another one.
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
  // Esc closes the depth entry without taking it, cancels an armed run, stops a running one, and
  // only then asks to exit.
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
  // Without a confirm function Esc never exits.
  const bool yes = m_confirmExit && m_confirmExit(this);
  if (yes)
    IssueExit();
  else
    Reactivate();
}

void CKarvoView::IssueExit() {
  QWidget* frame = window();
  // The exit command goes to the top window, or with a null target when the view is its own
  // window.
  PostCommand(frame != this ? frame : nullptr, ID_APP_EXIT);
}

void CKarvoView::RequestCaptionToggle() {
  QWidget* frame = window();
  PostCommand(frame != this ? frame : nullptr, ID_APM_TOGGLE_CAPTION);
}

void CKarvoView::ShowMessage(const QString& text) {
  if (m_exiting) {
    // A box now would hold the end (a SIGTERM included) until someone pressed OK; what the run
    // lost is also in its depth file.
    std::fprintf(stderr, "karvo: %s\n", qPrintable(text));
    return;
  }
  // After the box the keyboard goes back to the window.
  m_message(this, text);
  Reactivate();
}

void CKarvoView::Reactivate() { GiveKeyboardBack(window()); }

// ---------------------------------------------------------------- refresh cycle

void CKarvoView::OnUpdateView() {
  // A re-entry guard: a box shown during the update can let another update command through.
  if (m_inUpdate) return;
  m_inUpdate = true;
  IViewFrame* frame = Frame();
  if (frame != nullptr && frame->LinkView().HasValidRecord() && m_unitInitialised) {
    const std::uint8_t* record = frame->LinkView().StatusBuffer();
    // During a run the run takes the record itself, so the view does not.
    if (!m_run->IsRunning()) {
      TakeOverUnitValues(record);
      RefreshFromRecord(record);
    }
    m_run->OnViewUpdate();
    // A registered status receiver is told after each update with a valid record.
    if (m_statusReceiver != nullptr) frame->Link().poster.Post(m_statusReceiver, ID_APM_UPD_STATUS);
  } else {
    // Unplugged after a run: its warnings and report need no unit.
    m_run->OnUpdateWithoutUnit();
  }
  // The debug panel is refreshed even while the unit is not initialised.
  if (m_developerMode != 0 && frame != nullptr && frame->LinkView().HasValidRecord()) {
    const std::uint8_t* record = frame->LinkView().StatusBuffer();
    // The run writes the block on the link's side.
    const std::uint16_t msr =
        LinkCall(&frame->Executor(), std::uint16_t{0}, [this] { return m_measurementParams.msr; });
    m_debugPanel->RefreshPanel(status_record::SysWord(record), status_record::WchByte(record), msr);
  }
  m_inUpdate = false;
}

void CKarvoView::TakeOverUnitValues(const std::uint8_t* record) {
  // Only called from OnUpdateView after checking the frame, so the frame is not null here.
  IViewFrame* frame = Frame();
  CUnitUsbPrm& prm = frame->ParameterUnit();
  CLinkState& link = frame->Link().link;
  const status_record::SStatus status = status_record::Decode(record);
  bool encoderTaken = false;
  bool circleTaken = false;
  SmplCirParam circle;
  std::uint16_t colourIndex = 0;
  // The unit's copies live on the link's side; the screen follows what was taken.
  (void)LinkRun(&frame->Executor(), [&] {
    // Encoder block. A step of 0 would divide by zero later: 1..10000 only.
    const SDepthBlock& encoder = status.encoder;
    // An encoder block is taken only when its word0 differs from the copy and all its ranges hold:
    // step 1..kMaxEncoderStep, word10 1..100, word12 0 or 1.
    if (encoder.word0 != prm.depthBlock.word0 && encoder.encoderStep >= 1 && encoder.encoderStep <= kMaxEncoderStep &&
        encoder.word10 >= 1 && encoder.word10 <= 100 && encoder.word12 <= 1) {
      prm.depthBlock = encoder;
      prm.depthBlock.flags = 0;
      encoderTaken = true;
    }
    // Sample circle.
    if (status.circle.stamp != prm.sampleCircle.stamp) {
      circle = status.circle;
      // Reserved is cleared before the check, so a stray value there cannot fail the circle.
      circle.reserved = 0;
      if (SmplCirParamIsValid(circle)) {
        // Bit 0 of viewFlags marks a rejected circle. The stamp is not taken on rejection, so the
        // same circle is checked again on every update.
        link.viewFlags &= static_cast<std::uint16_t>(~1u);
        prm.sampleCircle = circle;
        colourIndex = prm.circleDisplay.colourIndex;
        circleTaken = true;
      } else {
        link.viewFlags |= 1;
      }
    }
    // Signal record.
    if (status.signal.stamp != prm.signal.stamp) prm.signal = status.signal;
  });
  // The screen follows on the view's side, after the link's side has finished.
  if (encoderTaken) {
    ComputeLevelSpeeds();
    ShowLevel(false);
  }
  if (circleTaken) {
    m_live.SetupCircle(circle, colourIndex);
    // While lent, the square stays grey; the new circle shows once the picture is given back.
    if (!m_liveOwners.Lent()) PaintLiveView();
  }
}

void CKarvoView::RefreshDisplays(bool first) {
  // The inputs are pushed so the displays can compare them with the previous ones.
  m_sta.Push(StaInputs(&m_statusCur));
  m_staDepth->SetEditing(m_entering);
  const bool rpmChanged = first || m_statusCur.motorRpm != m_statusPrev.motorRpm;
  if (first) {
    m_staGround->Redraw();
    m_staDepth->Redraw();
    // The bar's range is the line step times 31.25: a step of 250 gives 7812 µm/s.
    m_speedBar->SetSpeedRange(static_cast<std::int32_t>(m_lineStep * 31.25), m_spdWarnLvl);
    m_speedBar->Redraw();
    m_speedBar->ShowMotorSpeed(true);
  } else {
    m_staGround->UpdateIfChanged();
    m_staDepth->UpdateIfChanged();
    m_speedBar->UpdateIfChanged();
  }
  // The rod picture depends on lowering, drive and motor rpm, so a change of any of these repaints
  // it.
  const bool rodChanged = first || m_statusCur.Lowering() != m_statusPrev.Lowering() ||
                          m_statusCur.drive != m_statusPrev.drive || rpmChanged;
  if (rodChanged) update(QRect(QPoint(kRodStateX, kRodStateY), m_rodRaising.isNull() ? QSize(36, 32) : LogicalSize(m_rodRaising)));
  m_winchAlarm = m_statusCur.winchAlarm != 0;
}

void CKarvoView::OnUiEvent() {
  // Results of operator commands are delivered on the view's side first.
  if (m_operateLink != nullptr) m_operateLink->DeliverResults();
  m_snapshot.Collect();
  const std::uint64_t now = Now();
  // The subtraction is unsigned: a `now` below the stored time, as 0 without a frame, wraps to a
  // large value and hides the label at once.
  if (m_snapTimer && now - m_snapTime >= kLabelShowMs) {
    m_snapTimer = false;
    SetSnapshotText(QString());
  }
  if (m_notice != nullptr && m_notice->isVisible() && now - m_noticeTime >= kNoticeMs) m_notice->hide();
  if (m_levelTimer && now - m_levelTime >= kLabelShowMs) {
    m_levelTimer = false;
    Control(kLevelSpeed)->hide();
  }
}

void CKarvoView::OnBatteryUpdate() {
  IViewFrame* frame = Frame();
  // Without a frame the usual power supply directory is read.
  const PowerStatus now = ReadPowerStatus(frame != nullptr ? frame->PowerRoot() : std::string("/sys/class/power_supply"));
  // The gauge is updated on the first reading and then only when the status changes.
  if (m_powerShown && now == m_power) return;
  m_power = now;
  m_powerShown = true;
  m_battery->UpdatePower(now);
}

void CKarvoView::OnCapture() {
  // A re-entry guard, like m_inUpdate in OnUpdateView.
  if (m_inCapture) return;
  IViewFrame* frame = Frame();
  if (frame == nullptr) return;
  m_inCapture = true;
  const std::uint8_t* latest = nullptr;
  if (frame->Executor().OwnThread()) {
    // The link writes its next frame meanwhile: the newest one is copied between two steps.
    if (m_frameCopy.empty()) m_frameCopy.resize(kFrameBufferBytes);
    bool copied = false;
    (void)LinkRun(&frame->Executor(), [&] {
      const CUnitUsbCap& cap = frame->CaptureUnit();
      // Notices that piled up while the screen was busy bring the newest frame once.
      if (cap.FramesCompleted() == m_framesCopied) return;
      if (const std::uint8_t* newest = cap.LatestFrame()) {
        std::memcpy(m_frameCopy.data(), newest, kFrameBufferBytes);
        m_framesCopied = cap.FramesCompleted();
        copied = true;
      }
    });
    if (copied) latest = m_frameCopy.data();
  } else {
    // Without its own link thread the frame is read in place.
    latest = frame->CaptureUnit().LatestFrame();
  }
  // A frame that does not convert is neither painted nor counted.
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
  IViewFrame* frame = Frame();
  // A display that is too small ends the program before any check.
  if (frame != nullptr && !frame->DisplayLargeEnough()) {
    IssueExit();
    return;
  }
  // Posted to the view, so the battery reading comes before the folder check.
  PostCommand(this, ID_APM_UPD_BATT_STATUS);
  PostCommand(this, ID_APM_INICHK_SAVE_FOLDER);
}

void CKarvoView::OnSaveFolderCheck() {
  if (m_document == nullptr) return;
  CFolderDialogsQt qtDialogs(this);
  // Injected dialogs and drive probes take precedence; the Qt and POSIX ones on the stack are the
  // defaults.
  IFolderDialogs& dialogs = m_folderDialogs != nullptr ? *m_folderDialogs : qtDialogs;
  CPosixDriveProbe posixDrives;
  const IDriveProbe& drives = m_drives != nullptr ? *m_drives : posixDrives;
  CDataFolder check(dialogs, drives, m_documentsFolder);
  const CDataFolder::StartupOutcome outcome = check.StartupCheck(m_document->SaveFolder());
  // Whatever the check showed, the keyboard goes back to the window before the outcome is applied.
  Reactivate();
  switch (outcome.action) {
    case CDataFolder::StartupOutcome::Action::Keep:
      m_run->AfterSaveFolderCheck();
      break;
    case CDataFolder::StartupOutcome::Action::Store:
      // A folder that cannot be stored is reported, and the run still gets its check.
      if (!m_document->WriteSaveFolder(outcome.folder))
        ShowMessage(QString::fromStdString(
            UiText("CMsrRunControl", "「記録ファイル保存先」を設定に保存できませんでした。")));
      m_run->AfterSaveFolderCheck();
      break;
    case CDataFolder::StartupOutcome::Action::Exit:
      IssueExit();
      break;
  }
}

// ---------------------------------------------------------------- drawing and mouse

bool CKarvoView::event(QEvent* event) {
  // Posted commands arrive as this event type and go to OnCommand.
  if (event->type() == CCommandEvent::EventType()) {
    OnCommand(static_cast<CCommandEvent*>(event)->Command());
    return true;
  }
  return QWidget::event(event);
}

void CKarvoView::DrawRodState(QPainter& painter) const {
  const bool driven = m_unitInitialised && WinchDriven();
  // Without an initialised unit the rest picture shows; otherwise lowering or raising while
  // driven.
  const QImage& picture = !driven ? m_rodRest : WinchLowering() ? m_rodLowering : m_rodRaising;
  if (!picture.isNull()) {
    // All three take the raising picture's size.
    painter.drawImage(QRect(QPoint(kRodStateX, kRodStateY), LogicalSize(m_rodRaising)), picture);
    return;
  }
  // Without pictures the rod state is a white box, so the area is still cleared.
  painter.fillRect(QRect(kRodStateX, kRodStateY, 32, 31), Qt::white);
}

void CKarvoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // 1. Title band, run sprite, rod state, product label, unit text, area frames, logo.
  painter.fillRect(TitleBand(width()), ToQColor(TitleColour()));
  // The run's look chooses the frame; a busy run shows it running in any case.
  (m_runSprite || m_run->IsBusy() ? m_runRunning : m_runIdle).DrawSprite(painter, kRunSpriteX, kRunSpriteY);
  DrawRodState(painter);
  painter.setPen(Qt::white);
  painter.setFont(*Font(160, kGothic, true));
  painter.drawText(kProductLabel, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Karvo-2"));
  if (m_entering) painter.fillRect(kEntryArea, Qt::white);
  painter.setPen(Qt::black);
  painter.setFont(*Font(280, kArial, true));
  // The unit mark is drawn into the depth rectangle, 2 pixels left of its right edge.
  painter.drawText(kDepthDisplayRect.translated(-2, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral(" m "));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(kLiveArea);
  // The developed image's frame is drawn only once m_h is set.
  if (m_arranged) painter.drawRect(DevelopedArea(m_h));
  m_logo.DrawSprite(painter, kLogoX, kLogoY);
  // 2. The speed bar is a child widget and paints itself.
  // 3. Live view: the circle only while no run is armed or going.
  m_live.SetCircleVisible(!m_run->IsBusy());
  // Without an initialised unit, or while the picture is lent, the square is filled with
  // m_liveFill: grey while lent, 0 otherwise.
  if (m_unitInitialised && m_liveEnabled)
    m_live.Draw(painter, true);
  else
    painter.fillRect(m_live.DestRect(), ToQColor(m_liveFill));
  // 4. Developed image; the battery gauge and debug panel are child widgets on top.
  if (m_arranged) m_proj.Draw(painter, m_run->IsRunning());
}

void CKarvoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The gauge follows the view's width after arrangement.
  if (m_arranged) PlaceGauges();
}

void CKarvoView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // A press on the view while typing closes the entry without taking the value.
    if (m_entering) {
      CloseDepthEntry();
      return;
    }
    // The level number lets presses through, so the press arrives here and shows the level speed
    // for a while.
    if (Control(kLevelNumber)->geometry().contains(event->position().toPoint())) ShowLevel(true);
  }
  QWidget::mousePressEvent(event);
}

void CKarvoView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The depth display lets the mouse through, so a double click in its rectangle arrives here and
  // opens the entry.
  if (event->button() == Qt::LeftButton && kDepthDisplayRect.contains(event->position().toPoint())) {
    OpenDepthEntry();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}
