#pragma once
// "Signal setting": video input gain, shading and amplifier of the camera,
// each sent to the unit at once. Opened from the scan setup (developer mode),
// modal. Its logic is CSignalSetupCtl, called through the link's executor
// (null: at once).
#include <QDialog>

#include "device/link_executor.h"
#include "imgsetup/signal_setup_ctl.h"

class CColorStrCtl;
class CEditLong;
class CUnitUsbPrm;

class CSignalSetupDlg : public QDialog {
  Q_OBJECT

 public:
  enum Control {
    kClose = 2, kGainDown = 1068, kGainUp = 1069, kGain = 1070, kShadingEdit = 1066, kAmplifierEdit = 1067,
    kApplyShading = 1071, kApplyAmplifier = 1072,
  };

  CSignalSetupDlg(CUnitUsbPrm& prm, QWidget* parent = nullptr, ILinkExecutor* exec = nullptr);

  void OnCommand(int command);
  const CSignalSetupCtl& Logic() const { return m_ctl; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowGain();

  CSignalSetupCtl m_ctl;
  ILinkExecutor* m_exec;
  CColorStrCtl* m_gain = nullptr;
  CEditLong* m_shading = nullptr;
  CEditLong* m_amplifier = nullptr;
};
