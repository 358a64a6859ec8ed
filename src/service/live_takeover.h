#pragma once
// A dialog's hold on the live image and the status updates while it is open:
// it becomes the capture unit's frame receiver (starting live capture when
// nothing is captured) and the view's status receiver, and gives both back
// on Release or destruction: the frames stop after the current one and the
// view stops forwarding. Only what is still the dialog's is given back.
#include <functional>

#include "platform/command_poster.h"

class CUnitUsbCap;
class IViewDialogHost;
class QEvent;
class QObject;

// For a dialog's event(): a posted status update goes to `onStatus`, a converted
// frame to `onCapture`. True for every posted command (they are the dialog's alone).
bool DispatchTakenOver(QEvent* event, const std::function<void()>& onStatus,
                       const std::function<void()>& onCapture);

class CLiveTakeover {
 public:
  CLiveTakeover(CUnitUsbCap& cap, IViewDialogHost& host, QObject& receiver);
  ~CLiveTakeover();
  CLiveTakeover(const CLiveTakeover&) = delete;
  CLiveTakeover& operator=(const CLiveTakeover&) = delete;

  // Frames to the receiver; live capture started (with the live geometry set
  // first when `setGeometry`) unless the unit already captures.
  void TakeFrames(bool setGeometry);
  // ID_APM_UPD_STATUS to the receiver.
  void TakeStatus();
  void Release();

  bool HasFrames() const { return m_frames; }
  bool HasStatus() const { return m_status; }

 private:
  CUnitUsbCap& m_cap;
  IViewDialogHost& m_host;
  PostTarget m_target;
  bool m_frames = false;
  bool m_status = false;
};
