#pragma once
// "エンコーダー設定": the service technician's encoder setup, opened modally
// from the main view in maintenance mode. Its logic is CEncSetupCtl; this
// window shows it, takes the frames for the live square while calibration is
// available, and follows the view's status updates. Whatever reads or drives
// the unit runs through the link's executor; the live square converts a copy
// of the newest frame.
#include <QDialog>
#include <cstdint>
#include <memory>

#include "imaging/vw_capture.h"
#include "service/enc_setup_ctl.h"
#include "service/live_takeover.h"
#include "screen/service_link.h"
#include "widgets/font_store.h"

class CAcceleratorFilter;
class IViewDialogHost;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CEncSetupDlg : public QDialog {
  Q_OBJECT

 public:
  // Command numbers of the controls (also their object names).
  enum Control {
    kClose = 1065, kPrecision = 1082, kHigh = 1066, kLow = 1067, kFine = 1068, kMeasuring = 1069,
    kSpecified = 1031, kSpecifiedEdit = 1071, kRaise = 1004, kStop = 1073, kLower = 1007,
    kDepthReset = 1075, kSpeed = 1083, kMotor = 1084, kCounter = 1085, kLengthEdit = 1072,
    kRunDirection = 1074, kRunSpeed = 1076, kMeasure = 1077, kMeasuredEdit = 1078, kApply = 1080,
    kNewPrecisionEdit = 1079, kStore = 1081, kNominal = 1086, kLiveArea = 1062,
  };
  // Page Up / Page Down of key table 325.
  static constexpr int kPreviousSpeedKey = 32801;
  static constexpr int kNextSpeedKey = 32802;

  CEncSetupDlg(SServiceLink link, IViewDialogHost& host, QWidget* parent = nullptr);
  ~CEncSetupDlg() override;

  // Runs the dialog modally (the view has lent its live image).
  static bool Run(QWidget* parent, IViewDialogHost& host);

  const CEncSetupCtl& Logic() const { return m_ctl; }
  // The command of a control or key, as the dialog handles it.
  void OnCommand(int command);
  // The close box and Enter do nothing; Esc and "閉じる" go through the close rule.
  void reject() override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class CLiveSquare;

  void BuildControls();
  void Open();
  void OnStatusUpdate();
  void OnCapture();
  void ShowReadouts();
  void ShowSpeedSelection();
  void TakeSpecified(bool refused);
  void OnClose();
  // Runs `work` on the link's side; false when it did not run.
  template <typename F>
  bool OnLink(F&& work) { return LinkRun(m_link.exec, work); }

  CEncSetupCtl m_ctl;
  SServiceLink m_link;
  IViewDialogHost& m_host;
  CFontStore m_fonts;
  CVwCapture m_live;
  bool m_liveReady = false;
  bool m_unitReady = false;  // the link's word as of the last status update or frame
  std::unique_ptr<std::uint8_t[]> m_frame;  // the newest frame, copied off the link
  CLiveTakeover m_takeover;
  bool m_converting = false;
  bool m_closing = false;

  CLiveSquare* m_square = nullptr;
  QButtonGroup* m_speedGroup = nullptr;
  QLabel* m_precision = nullptr;
  QLabel* m_speed = nullptr;
  QLabel* m_motor = nullptr;
  QLabel* m_counter = nullptr;
  QLineEdit* m_specifiedEdit = nullptr;
  QLineEdit* m_lengthEdit = nullptr;
  QLineEdit* m_measuredEdit = nullptr;
  QLineEdit* m_newPrecisionEdit = nullptr;
  QComboBox* m_runDirection = nullptr;
  QComboBox* m_runSpeed = nullptr;
  QPushButton* m_measure = nullptr;
  QPushButton* m_store = nullptr;
  QCheckBox* m_nominal = nullptr;
  CAcceleratorFilter* m_keys = nullptr;
};
