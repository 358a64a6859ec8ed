#pragma once
// "Motor Test": the developer's modeless window for driving the winch motor
// directly. The view opens it with Shift+F12 and closes it the same way; its
// close box asks the view to. Its logic is CMotorTestCtl, called through the
// link's executor wherever it reads or drives the unit.
#include <QDialog>

#include "service/motor_test_ctl.h"
#include "screen/service_link.h"
#include "widgets/font_store.h"

class IViewDialogHost;
class QLabel;
class QLineEdit;
class QTimer;

class CMotorTestDlg : public QDialog {
  Q_OBJECT

 public:
  enum Control {
    kRaise = 1039, kLower = 1040, kDirection = 1045, kSpeedEdit = 1041, kApply = 1042, kDrive = 1043,
    kStop = 1044, kDriveState = 1047, kMotor = 1046,
  };
  static constexpr int kRefreshMs = 125;

  CMotorTestDlg(SServiceLink link, IViewDialogHost& host, QWidget* parent);
  // Sends the stop when the drive runs (CMotorTestCtl::StopOnClose).
  ~CMotorTestDlg() override;

  // Creates and shows the window for the view's opener; null without a frame.
  static QWidget* Create(QWidget* parent, IViewDialogHost& host);

  void OnCommand(int command);
  // The 125 ms refresh.
  void OnTimer();
  const QTimer* RefreshTimer() const { return m_timer; }
  const CMotorTestCtl& Logic() const { return m_ctl; }
  // Esc does nothing here.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowAll();

  CMotorTestCtl m_ctl;
  ILinkExecutor* m_exec;
  IViewDialogHost& m_host;
  CFontStore m_fonts;
  QTimer* m_timer = nullptr;
  QLabel* m_direction = nullptr;
  QLabel* m_driveState = nullptr;
  QLabel* m_motor = nullptr;
  QLineEdit* m_speedEdit = nullptr;
};
