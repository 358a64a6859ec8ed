#pragma once
// "Scan setup": the operator places the sample circle on the live ring image
// (move, shrink, enlarge, confirm), chooses how it is drawn and, in developer
// mode, the steps and the signal setup. Opened from the measurement setup
// (F2); while open it takes the live image and the status updates from the
// view. Modal. Its logic is CScanSetupCtl; what reads or writes the unit runs
// through the link's executor, and the ring is made from a copy of the newest
// frame.
#include <QDialog>
#include <cstdint>
#include <memory>

#include "imaging/crt_dib_section.h"
#include "imaging/di_bitmap.h"
#include "imaging/dr_smpl_cir.h"
#include "imgsetup/scan_setup_ctl.h"
#include "service/live_takeover.h"
#include "screen/service_link.h"

class CAcceleratorFilter;
class CColorFaceButton;
class CColorTextCtl;
class CKarvoDoc;
class CUnitColorCb;
class IViewDialogHost;
class QCheckBox;
class QComboBox;

class CScanSetupDlg : public QDialog {
  Q_OBJECT

 public:
  enum Control {
    kClose = 2, kUp = 1055, kDown = 1056, kLeft = 1057, kRight = 1058, kEnlarge = 1059, kReduce = 1060,
    kConfirm = 1053, kCrosshair = 1054, kColour = 1073, kSignal = 1045, kPicture = 1062, kPosition = 1048,
    kThickness = 1050, kMoveStep = 1051, kSizeStep = 1052,
  };
  static constexpr int kPictureWidth = 640, kPictureHeight = 482;
  static constexpr std::uint32_t kModifiedFace = 0x0000FF, kModifiedText = 0x00FFFF;  // red, yellow

  // `doc` keeps the drawing settings (may be null: nothing is saved);
  // `developer` shows the signal setup, the position text and the steps.
  CScanSetupDlg(SServiceLink link, IViewDialogHost& host, CKarvoDoc* doc, bool developer,
                QWidget* parent = nullptr);
  ~CScanSetupDlg() override;

  // Runs the dialog modally over the view's frame; nothing without a frame.
  static void Run(QWidget* parent, IViewDialogHost& host, CKarvoDoc* doc, bool developer);

  void OnCommand(int command);
  const CScanSetupCtl& Logic() const { return m_ctl; }
  const CLiveTakeover& Takeover() const { return m_takeover; }
  // The composed picture (ring, crosshair, circle) as last drawn.
  const QImage& Picture() const { return m_picture.Surface(); }
  const CDrSmplCir& Circle() const { return m_circle; }
  bool Crosshair() const { return m_crosshair; }
  // The signal setup as the developer opens it; tests replace it.
  void SetSignalSetup(std::function<void(QWidget* parent, CUnitUsbPrm& prm)> open) { m_signalSetup = std::move(open); }

  void reject() override;

 protected:
  bool event(QEvent* event) override;

 private:
  class CPictureArea;

  void BuildControls(bool developer);
  void Open();
  void AfterCircleChange();
  void ShowConfirmColours();
  void ShowPosition();
  void Compose();
  void OnStatusUpdate();
  void OnCapture();
  void OnColour(int item);
  void OnStepChoice(int control, int item);
  void SaveSettings();
  // Runs `work` on the link's side; false when it did not run.
  template <typename F>
  bool OnLink(F&& work) { return LinkRun(m_link.exec, work); }

  SServiceLink m_link;
  IViewDialogHost& m_host;
  CKarvoDoc* m_doc;
  CScanSetupCtl m_ctl;
  CLiveTakeover m_takeover;
  RDIBitmap m_ring;
  CCrtDIBSection m_picture;
  CDrSmplCir m_circle;
  bool m_crosshair = false;
  bool m_inFrame = false;
  bool m_inStatus = false;
  bool m_opening = true;
  int m_colourItem = 0;  // the colour list's item as last taken by the unit's record
  std::unique_ptr<std::uint8_t[]> m_frame;  // the newest frame, copied off the link
  std::function<void(QWidget*, CUnitUsbPrm&)> m_signalSetup;

  CPictureArea* m_area = nullptr;
  CColorFaceButton* m_confirm = nullptr;
  CUnitColorCb* m_colours = nullptr;
  CColorTextCtl* m_position = nullptr;
  QCheckBox* m_crosshairBox = nullptr;
  QComboBox* m_thickness = nullptr;
  QComboBox* m_moveStep = nullptr;
  QComboBox* m_sizeStep = nullptr;
  CAcceleratorFilter* m_keys = nullptr;
};
