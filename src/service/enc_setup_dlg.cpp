/*
 * Builds the encoder setup dialog in Qt around CEncSetupCtl, which makes every decision; the
 * dialog turns clicks, keys and edit values into its calls and copies its readouts back into
 * labels. Calls that touch the unit run inside OnLink, and the code after such a call covers the
 * case where it did not run. Status and capture events taken over from the host arrive through
 * event(): status updates feed the controller, and capture events copy the latest frame into
 * m_frame and repaint the live square. Closing goes through OnClose, so the controller's close
 * rule decides and m_takeover is released before the dialog ends.
 */
#include "service/enc_setup_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>
#include <span>

#include "device/link_state.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_prm.h"
#include "platform/command_ids.h"
#include "platform/ui_text.h"
#include "screen/accelerator_table.h"
#include "screen/view_dialog_host.h"
#include "service/command_button.h"
#include "service/dialog_units.h"
#include "service/edit_values.h"
#include "service/enc_calibration.h"
#include "widgets/color_text_ctl.h"
#include "widgets/edit_dbl.h"
#include "widgets/edit_long.h"

namespace {

// The value readouts: black on white, sunken.
QLabel* Readout(int control, const QFont& font, QWidget* parent) {
  auto* label = new CColorTextCtl(QString(), parent, Qt::AlignRight | Qt::AlignVCenter);
  label->setObjectName(ControlName(control));
  label->setFont(font);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Wide enough for a speed text such as 8888.8 cm/min, plus 8 pixels.
  label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("8888.8 cm/min")) + 8);
  return label;
}

// CEditLong or CEditDbl.
template <class Edit>
Edit* ValueEdit(int control, const QFont& font, QWidget* parent) {
  auto* edit = new Edit(parent);
  edit->setObjectName(ControlName(control));
  edit->setFont(font);
  edit->setAlignment(Qt::AlignRight);
  // Capped at the width of 88888.888 plus 12 pixels.
  edit->setMaximumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("88888.888")) + 12);
  return edit;
}

}  // namespace

// The 482 x 482 live image inside its sunken 2-pixel frame.
class CEncSetupDlg::CLiveSquare final : public QWidget {
 public:
  CLiveSquare(CEncSetupDlg& dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog) {
    setObjectName(ControlName(kLiveArea));
    // The square plus the 2-pixel frame on each side.
    setFixedSize(CVwCapture::kSquareSize + 4, CVwCapture::kSquareSize + 4);
  }

 protected:
  // Dark lines on the top and left and Light lines on the bottom and right draw the sunken frame
  // before m_live draws.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect frame = rect();
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    painter.setPen(shadow);
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(light);
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
    // The image counts as live only when Init succeeded, frames are taken over and the unit was
    // ready at the last update.
    const bool live = m_dialog.m_liveReady && m_dialog.m_takeover.HasFrames() && m_dialog.m_unitReady;
    m_dialog.m_live.Draw(painter, live);
  }

 private:
  CEncSetupDlg& m_dialog;
};

// Open fills widgets that BuildControls creates, so it must come after it; the accelerators are
// installed last.
CEncSetupDlg::CEncSetupDlg(SServiceLink link, IViewDialogHost& host, QWidget* parent)
    : QDialog(parent), m_ctl(link.prm, link.link), m_link(link), m_host(host), m_takeover(host, *this) {
  setObjectName(QStringLiteral("CEncSetupDlg"));
  setWindowTitle(tr("エンコーダー設定"));
  // Drops the context-help button from the title bar.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                 ~Qt::WindowContextHelpButtonHint);
  BuildControls();
  // At least 357 x 320 dialog units in the dialog's font, converted to pixels.
  const QSize minimum = DialogUnitsToPixels(font(), 357, 320);
  resize(sizeHint().expandedTo(minimum));
  Open();
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // Up, Down, Space, Page Up, Page Down and Esc go through the same OnCommand as the buttons.
  m_keys = new CAcceleratorFilter(
      this,
      CAcceleratorTable({{Qt::Key_Up, none, kRaise, kOnce},
                         {Qt::Key_Down, none, kLower, kOnce},
                         {Qt::Key_Space, none, kStop, kOnce},
                         {Qt::Key_PageUp, none, kPreviousSpeedKey, kOnce},
                         {Qt::Key_PageDown, none, kNextSpeedKey, kOnce},
                         {Qt::Key_Escape, none, kClose, kOnce}}),
      [this](CommandId command) { OnCommand(static_cast<int>(command)); });
}

CEncSetupDlg::~CEncSetupDlg() = default;

// Returns false without a service link; otherwise shows the dialog modally and reports whether it
// ended accepted, as OnClose ends it.
bool CEncSetupDlg::Run(QWidget* parent, IViewDialogHost& host) {
  const SServiceLink* link = host.ServiceLink();
  if (link == nullptr) return false;
  CEncSetupDlg dialog(*link, host, parent);
  return dialog.exec() == QDialog::Accepted;
}

void CEncSetupDlg::BuildControls() {
  // The font pointed to is copied; it is shared by every readout and value edit.
  const QFont valueFont = *CFontStore::GetFont(this, 110, QStringLiteral("ＭＳ ゴシック"), false);
  auto* outer = new QHBoxLayout(this);
  m_square = new CLiveSquare(*this, this);
  outer->addWidget(m_square, 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  outer->addLayout(right);

  auto button = [this](int control, const QString& text) {
    return CommandButton(this, control, text, [this](int command) { OnCommand(command); });
  };

  // Winch: speeds, the specified speed, raise/stop/lower, depth reset.
  auto* winch = new QGroupBox(this);
  auto* winchGrid = new QGridLayout(winch);
  m_speedGroup = new QButtonGroup(this);
  // Button-group ids equal the controller's speed indices 0-4, which ShowSpeedSelection relies on.
  const int radios[] = {kHigh, kLow, kFine, kMeasuring, kSpecified};
  const char* radioTexts[] = {QT_TR_NOOP("高 速"), QT_TR_NOOP("低 速"), QT_TR_NOOP("微 速"), QT_TR_NOOP("計 測"),
                              QT_TR_NOOP("指 定")};
  for (int i = 0; i < CEncSetupCtl::kSpeedCount; ++i) {
    auto* radio = new QRadioButton(tr(radioTexts[i]), winch);
    radio->setObjectName(ControlName(radios[i]));
    m_speedGroup->addButton(radio, i);
    winchGrid->addWidget(radio, i, 0);
    const int control = radios[i];
    // Each radio sends its control id to OnCommand, like the buttons.
    connect(radio, &QRadioButton::clicked, this, [this, control] { OnCommand(control); });
  }
  m_specifiedEdit = ValueEdit<CEditLong>(kSpecifiedEdit, valueFont, winch);
  auto* specifiedRow = new QHBoxLayout;
  specifiedRow->addWidget(m_specifiedEdit);
  specifiedRow->addWidget(new QLabel(QStringLiteral("rpm"), winch));
  // The specified-speed edit sits beside the fifth radio, in row 4.
  winchGrid->addLayout(specifiedRow, 4, 1);
  auto* moves = new QVBoxLayout;
  moves->addWidget(button(kRaise, tr("引 上")));
  moves->addWidget(button(kStop, tr("停 止")));
  moves->addWidget(button(kLower, tr("降 下")));
  moves->addSpacing(8);
  moves->addWidget(button(kDepthReset, tr("深度リセット")));
  // The move buttons span rows 0-3 in column 2.
  winchGrid->addLayout(moves, 0, 2, 4, 1);
  right->addWidget(winch);

  // Readouts: precision, speed, motor speed, counter.
  auto* readouts = new QGridLayout;
  m_precision = Readout(kPrecision, valueFont, this);
  m_speed = Readout(kSpeed, valueFont, this);
  m_motor = Readout(kMotor, valueFont, this);
  m_counter = Readout(kCounter, valueFont, this);
  readouts->addWidget(m_precision, 0, 0);
  readouts->addWidget(m_counter, 0, 1);
  readouts->addWidget(m_speed, 1, 0);
  readouts->addWidget(m_motor, 1, 1);
  right->addLayout(readouts);

  // Calibration: the run, the measured length, the new precision.
  auto* calibration = new QGroupBox(this);
  auto* grid = new QGridLayout(calibration);
  m_lengthEdit = ValueEdit<CEditLong>(kLengthEdit, valueFont, calibration);
  m_runDirection = new QComboBox(calibration);
  m_runDirection->setObjectName(ControlName(kRunDirection));
  m_runDirection->addItems({tr("降下"), tr("引上")});
  m_runSpeed = new QComboBox(calibration);
  m_runSpeed->setObjectName(ControlName(kRunSpeed));
  // Same order as the radios, so the combo index is the speed index SetRunSpeed takes.
  m_runSpeed->addItems({tr("高速"), tr("低速"), tr("微速"),
                        tr("計測"), tr("指定")});
  m_measure = button(kMeasure, tr("①測距開始"));
  auto* measured = ValueEdit<CEditDbl>(kMeasuredEdit, valueFont, calibration);
  measured->SetFormat(QStringLiteral("%.1f"));
  m_measuredEdit = measured;
  auto* newPrecision = ValueEdit<CEditDbl>(kNewPrecisionEdit, valueFont, calibration);
  newPrecision->SetFormat(QStringLiteral("%.3f"));
  m_newPrecisionEdit = newPrecision;
  m_store = button(kStore, tr("③保存"));
  m_nominal = new QCheckBox(tr("校正"), calibration);
  m_nominal->setObjectName(ControlName(kNominal));
  grid->addWidget(new QLabel(tr("計測長(mm)"), calibration), 0, 0);
  grid->addWidget(m_lengthEdit, 0, 1);
  grid->addWidget(m_nominal, 0, 2);
  grid->addWidget(new QLabel(tr("動作方向"), calibration), 1, 0);
  grid->addWidget(m_runDirection, 1, 1);
  grid->addWidget(new QLabel(tr("動作速度"), calibration), 2, 0);
  grid->addWidget(m_runSpeed, 2, 1);
  grid->addWidget(m_measure, 2, 2);
  grid->addWidget(new QLabel(tr("実測計測長(mm)"), calibration), 3, 0);
  grid->addWidget(m_measuredEdit, 3, 1);
  grid->addWidget(button(kApply, tr("②適用")), 3, 2);
  grid->addWidget(new QLabel(tr("実測ENC精度(mm)"), calibration), 4, 0);
  grid->addWidget(m_newPrecisionEdit, 4, 1);
  grid->addWidget(m_store, 4, 2);
  right->addWidget(calibration);
  right->addStretch();

  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeRow->addWidget(button(kClose, tr("閉じる")));
  right->addLayout(closeRow);
}

void CEncSetupDlg::Open() {
  // Readouts start empty; ShowReadouts fills them from the controller once it has opened.
  for (QLabel* label : {m_precision, m_speed, m_motor, m_counter}) label->clear();
  m_measuredEdit->clear();
  m_newPrecisionEdit->clear();
  m_speedGroup->button(m_ctl.SpeedIndex())->setChecked(true);
  ShowLongEdit(*m_specifiedEdit, m_ctl.SpecifiedSpeed());
  ShowLongEdit(*m_lengthEdit, m_ctl.LengthMm());
  m_nominal->setChecked(m_ctl.Nominal());
  // Set before the connects below, so these initial values are not forwarded to the controller.
  m_runDirection->setCurrentIndex(0);
  m_runSpeed->setCurrentIndex(m_ctl.RunSpeedIndex());
  connect(m_runDirection, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_ctl.SetRunDirection(index); });
  connect(m_runSpeed, &QComboBox::currentIndexChanged, this, [this](int index) { m_ctl.SetRunSpeed(index); });
  connect(m_nominal, &QCheckBox::toggled, this, [this](bool on) { m_ctl.SetNominal(on); });

  // Zeroed defaults stay if OnLink does not run.
  SmplCirParam circle{};
  std::uint16_t colour = 0;
  // Not run: the dialog opens as for a unit that is not ready.
  OnLink([&] {
    m_ctl.Open();
    circle = m_link.prm.sampleCircle;
    colour = m_link.prm.circleDisplay.colourIndex;
    m_unitReady = m_link.link.unitReady;
  });
  ShowReadouts();
  // Frames and the live image are set up only with calibration; m_frame holds one full frame for
  // OnCapture.
  if (m_ctl.CalibrationAvailable()) {
    m_liveReady = m_live.Init(2, 2, circle, colour);
    m_frame = std::make_unique<std::uint8_t[]>(CUnitUsbCap::kFrameBytes);
    m_takeover.TakeFrames();
  }
  // Status updates come also without calibration: they keep the state fresh.
  m_takeover.TakeStatus();
  // Storing needs calibration, which Store also checks.
  m_store->setEnabled(m_ctl.CalibrationAvailable());
}

void CEncSetupDlg::ShowReadouts() {
  const CEncSetupCtl::SReadouts& r = m_ctl.Readouts();
  const std::pair<QLabel*, const std::string*> pairs[] = {
      {m_precision, &r.precision}, {m_speed, &r.speed}, {m_motor, &r.motor}, {m_counter, &r.counter}};
  for (const auto& [label, text] : pairs) {
    const QString value = QString::fromStdString(*text);
    // Only changed texts are set, so repeated status updates leave unchanged labels alone.
    if (label->text() != value) label->setText(value);
  }
  // The controller returns an untranslated key; UiText translates it in the controller's context.
  const QString measure = QString::fromStdString(UiText("CEncSetupCtl", m_ctl.MeasureButtonText()));
  if (m_measure->text() != measure) m_measure->setText(measure);
}

void CEncSetupDlg::ShowSpeedSelection() {
  QAbstractButton* radio = m_speedGroup->button(m_ctl.SpeedIndex());
  // Keys change the index without touching the radios, so the checked radio is brought in line
  // here.
  if (radio != nullptr && !radio->isChecked()) radio->setChecked(true);
}

void CEncSetupDlg::TakeSpecified(bool refused) {
  // A refused specified speed puts the stored value back into the edit.
  if (refused) ShowLongEdit(*m_specifiedEdit, m_ctl.SpecifiedSpeed());
}

void CEncSetupDlg::OnCommand(int command) {
  // Read only for the commands that use the specified speed.
  const auto specified = [this] {
    return ReadLongEdit(*m_specifiedEdit, CEncSetupCtl::kSpecifiedMin, CEncSetupCtl::kSpecifiedMax);
  };
  CEncSetupCtl::EMessage message = CEncSetupCtl::EMessage::None;
  switch (command) {
    // Returns at once; OnClose updates the readouts itself when the dialog stays.
    case kClose: OnClose(); return;
    // Speed selection is local to the controller and needs no link.
    case kHigh: m_ctl.SelectSpeed(0, std::nullopt); break;
    case kLow: m_ctl.SelectSpeed(1, std::nullopt); break;
    case kFine: m_ctl.SelectSpeed(2, std::nullopt); break;
    case kMeasuring: m_ctl.SelectSpeed(3, std::nullopt); break;
    case kSpecified: TakeSpecified(!m_ctl.SelectSpeed(4, specified())); break;
    case kPreviousSpeedKey: m_ctl.PreviousSpeed(); break;
    case kNextSpeedKey: {
      bool refused = false;
      m_ctl.NextSpeed(specified(), &refused);
      TakeSpecified(refused);
      break;
    }
    // Not run: nothing went out, as when the unit did not take it.
    case kRaise: OnLink([&] { m_ctl.Raise(); }); break;
    case kLower: OnLink([&] { m_ctl.Lower(); }); break;
    case kStop: OnLink([&] { m_ctl.Stop(); }); break;
    case kDepthReset: OnLink([&] { m_ctl.ResetDepth(); }); break;
    case kMeasure: {
      const auto length = ReadLongEdit(*m_lengthEdit, CEncSetupCtl::kLengthMin, CEncSetupCtl::kLengthMax);
      bool refused = false;
      // When OnLink does not run, an invalid length while idle is still refused, as the controller
      // would have done.
      if (!OnLink([&] { message = m_ctl.StartOrAbortMeasurement(length, &refused); }))
        refused = !length && m_ctl.MeasureState() == CEncSetupCtl::EMeasure::Idle;  // bad input still shows
      if (refused) ShowLongEdit(*m_lengthEdit, m_ctl.LengthMm());
      break;
    }
    case kApply:
      message = m_ctl.Apply(
          ReadDblEdit(*m_measuredEdit, CEncSetupCtl::kMeasuredMin, CEncSetupCtl::kMeasuredMax));
      // Micrometres shown as millimetres with 3 decimals: 249 um shows 0.249.
      if (message == CEncSetupCtl::EMessage::None && m_ctl.NewPrecisionUm())
        ShowDblEdit(*m_newPrecisionEdit, static_cast<double>(*m_ctl.NewPrecisionUm()) / 1000.0, 3);
      break;
    case kStore: {
      const auto precision =
          ReadDblEdit(*m_newPrecisionEdit, CEncSetupCtl::kNewPrecisionMin, CEncSetupCtl::kNewPrecisionMax);
      // When OnLink does not run, the message follows the same input checks Store would have made.
      if (!OnLink([&] { message = m_ctl.Store(precision); }) &&
          (!precision || !enc_calibration::StorablePrecision(*precision)))
        message = CEncSetupCtl::EMessage::InvalidPrecision;  // bad input still gets its message
      break;
    }
    default: return;
  }
  // Each handled command ends by syncing radios, readouts and any message; unknown commands
  // returned above.
  ShowSpeedSelection();
  ShowReadouts();
  if (message != CEncSetupCtl::EMessage::None)
    m_host.ShowMessage(this, QString::fromStdString(UiText("CEncSetupCtl", CEncSetupCtl::MessageText(message))));
}

bool CEncSetupDlg::event(QEvent* event) {
  // The || passes an event to QDialog only when DispatchTakenOver did not handle it.
  return DispatchTakenOver(event, [this] { OnStatusUpdate(); }, [this] { OnCapture(); }) || QDialog::event(event);
}

void CEncSetupDlg::OnStatusUpdate() {
  // Ignores updates unless status is taken over.
  if (!m_takeover.HasStatus()) return;
  OnLink([&] {
    m_ctl.OnStatusUpdate();
    m_unitReady = m_link.link.unitReady;
  });
  ShowReadouts();
}

void CEncSetupDlg::OnCapture() {
  // m_converting skips a capture event that arrives while a conversion is under way.
  if (m_converting || !m_takeover.HasFrames() || !m_liveReady) return;
  m_converting = true;
  bool copied = false;
  OnLink([&] {
    const std::uint8_t* frame = m_link.cap.LatestFrame();
    copied = frame != nullptr;
    // Copying inside OnLink lets ConvertFrame work on the dialog's own copy after OnLink returns.
    if (copied) std::memcpy(m_frame.get(), frame, CUnitUsbCap::kFrameBytes);
    m_unitReady = m_link.link.unitReady;
  });
  if (copied) m_live.ConvertFrame(std::span<const std::uint8_t>(m_frame.get(), CUnitUsbCap::kFrameBytes));
  // Repaints even without a new frame, so a change of m_unitReady shows.
  m_square->update();
  m_converting = false;
}

void CEncSetupDlg::OnClose() {
  // m_closing stops a second close once release has begun.
  if (m_closing) return;
  // Not run: the link no longer answers, and nothing it said can hold the dialog (as for a lost unit).
  bool mayClose = true;
  OnLink([&] { mayClose = m_ctl.RequestClose(); });
  if (!mayClose) {
    // The dialog stays; the readouts and button text show the effect of the stop request.
    ShowReadouts();
    return;
  }
  m_closing = true;
  // The takeover is released before done() ends exec().
  m_takeover.Release();
  done(QDialog::Accepted);
}

// Esc and other rejects go through the close rule instead of closing outright.
void CEncSetupDlg::reject() { OnCommand(kClose); }

void CEncSetupDlg::closeEvent(QCloseEvent* event) {
  // A window-system close is ignored unless OnClose has set m_closing.
  if (!m_closing) event->ignore();
}

void CEncSetupDlg::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing (Esc goes to reject(), the close rule).
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Swallowed so Enter does not trigger a default button.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
