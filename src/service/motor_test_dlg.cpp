/*
 * Builds the modeless motor test window and drives CMotorTestCtl from it, running each call of the
 * logic that reads or drives the unit through LinkRun on the link's executor. The constructor lays
 * out the buttons and readouts, opens the logic with the view's status copy, fills the readouts
 * and the speed edit, then starts the 125 ms timer, whose ticks redraw only the readouts that
 * changed. Buttons read the recording flag and the speed edit on the window's side and hand them
 * to the logic. Closing goes through the view, and destruction sends a stop if the drive runs.
 */
#include "service/motor_test_dlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/command_ids.h"
#include "platform/posted_command.h"
#include "platform/ui_text.h"
#include "screen/view_dialog_host.h"
#include "service/command_button.h"
#include "service/dialog_units.h"
#include "service/edit_values.h"
#include "widgets/color_text_ctl.h"
#include "widgets/edit_long.h"

namespace {

// Black on white, sunken.
QLabel* Readout(int control, const QString& text, QWidget* parent) {
  auto* label = new CColorTextCtl(text, parent, Qt::AlignCenter);
  label->setObjectName(ControlName(control));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

}  // namespace

CMotorTestDlg::CMotorTestDlg(SServiceLink link, IViewDialogHost& host, QWidget* parent)
    : QDialog(parent), m_ctl(link.prm, link.link), m_exec(link.exec), m_host(host) {
  setObjectName(QStringLiteral("CMotorTestDlg"));
  setWindowTitle(QStringLiteral("Motor Test"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setModal(false);
  setFont(*CFontStore::GetFont(this, 120, QStringLiteral("MS UI Gothic"), false));

  auto button = [this](int control, const QString& text) {
    return CommandButton(this, control, text, [this](int command) { OnCommand(command); });
  };
  auto* grid = new QGridLayout(this);
  grid->addWidget(button(kRaise, tr("引上")), 0, 0);
  grid->addWidget(button(kLower, tr("降下")), 0, 1);
  m_direction = Readout(kDirection, tr("方向"), this);
  grid->addWidget(m_direction, 0, 2);
  m_speedEdit = new CEditLong(this);
  m_speedEdit->setObjectName(ControlName(kSpeedEdit));
  m_speedEdit->setAlignment(Qt::AlignRight);
  grid->addWidget(m_speedEdit, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("rpm"), this), 1, 1);
  grid->addWidget(button(kApply, tr("適用")), 1, 2);
  grid->addWidget(button(kDrive, tr("駆動")), 2, 0);
  grid->addWidget(button(kStop, tr("停止")), 2, 1);
  m_driveState = Readout(kDriveState, tr("停止"), this);
  grid->addWidget(m_driveState, 2, 2);
  m_motor = Readout(kMotor, QStringLiteral("8888 rpm"), this);
  grid->addWidget(m_motor, 3, 0, 1, 3);
  // The layout's own size, grown to at least 126 by 62 dialog units of the window font.
  resize(sizeHint().expandedTo(DialogUnitsToPixels(font(), 126, 62)));

  const status_record::SStatus viewCopy = m_host.StatusCopy();
  LinkRun(m_exec, [&] { m_ctl.Open(viewCopy); });  // not run: the readouts follow the next tick
  // Shows whatever m_ctl holds, opened or not, and the edit starts at that status's drive setting.
  ShowAll();
  ShowLongEdit(*m_speedEdit, m_ctl.SpeedSetting());

  m_timer = new QTimer(this);
  m_timer->setInterval(kRefreshMs);
  connect(m_timer, &QTimer::timeout, this, &CMotorTestDlg::OnTimer);
  m_timer->start();
}

QWidget* CMotorTestDlg::Create(QWidget* parent, IViewDialogHost& host) {
  const SServiceLink* link = host.ServiceLink();
  if (link == nullptr) return nullptr;
  auto* dialog = new CMotorTestDlg(*link, host, parent);
  dialog->show();
  return dialog;
}

void CMotorTestDlg::ShowAll() {
  m_direction->setText(QString::fromStdString(UiText("CMotorTestCtl", m_ctl.DirectionText())));
  m_driveState->setText(QString::fromStdString(UiText("CMotorTestCtl", m_ctl.DriveText())));
  m_motor->setText(QString::fromStdString(m_ctl.MotorText()));
}

void CMotorTestDlg::OnTimer() {
  const bool initialised = m_host.UnitInitialised();
  CMotorTestCtl::SChanges changes;
  // The changes stay all false when the link did not run the tick, so nothing is redrawn.
  LinkRun(m_exec, [&] { changes = m_ctl.Tick(initialised); });
  if (changes.direction) m_direction->setText(QString::fromStdString(UiText("CMotorTestCtl", m_ctl.DirectionText())));
  if (changes.drive) m_driveState->setText(QString::fromStdString(UiText("CMotorTestCtl", m_ctl.DriveText())));
  if (changes.motor) m_motor->setText(QString::fromStdString(m_ctl.MotorText()));
}

void CMotorTestDlg::OnCommand(int command) {
  const bool recording = m_host.RecordFileOpen();
  // Unknown commands return here, before the edit is read or the link is used.
  if (command != kRaise && command != kLower && command != kApply && command != kDrive && command != kStop) return;
  // Limited to the logic's 0..3150; an empty read makes Apply and Drive send nothing.
  const auto speed = ReadLongEdit(*m_speedEdit, CMotorTestCtl::kSpeedMin, CMotorTestCtl::kSpeedMax);
  std::optional<std::int32_t> show;
  const bool ran = LinkRun(m_exec, [&] {
    switch (command) {
      case kRaise: m_ctl.Raise(recording); break;
      case kLower: m_ctl.Lower(recording); break;
      case kApply: m_ctl.Apply(recording, speed, &show); break;
      case kDrive: m_ctl.Drive(recording, speed, &show); break;
      // Only Stop is left after the filter above, and it takes no recording flag, so it goes out
      // even while a file is being written.
      default: m_ctl.Stop(); break;
    }
  });
  // Example: 50 typed and 駆動 pressed leaves 80 in the edit.
  if (show) ShowLongEdit(*m_speedEdit, *show);
  // Work the link never ran sent nothing, as a command the unit did not take.
  if (!ran || m_ctl.LastCommandFailed())
    m_host.ShowMessage(this, QString::fromStdString(UiText("CMotorTestCtl", CMotorTestCtl::kMsgNotSent)));
}

CMotorTestDlg::~CMotorTestDlg() {
  // However the window closes, a drive it may have started does not go on.
  LinkRun(m_exec, [&] { m_ctl.StopOnClose(); });
}

void CMotorTestDlg::closeEvent(QCloseEvent* event) {
  // The view closes the window, as for Shift+F12.
  event->ignore();
  // The window does not close itself; the view is sent the same command as Shift+F12 and does the
  // closing, and without a host widget the window stays open.
  if (QWidget* view = m_host.HostWidget()) PostCommand(view, ID_APKEY_F12);
}

void CMotorTestDlg::keyPressEvent(QKeyEvent* event) {
  // Shift+F12 closes the window as its close box does.
  if (event->key() == Qt::Key_F12 && (event->modifiers() & Qt::ShiftModifier) != 0) {
    event->accept();
    if (QWidget* view = m_host.HostWidget()) PostCommand(view, ID_APKEY_F12);
    return;
  }
  // Enter, Return and Esc are swallowed so they neither press a default button nor close the
  // window.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
