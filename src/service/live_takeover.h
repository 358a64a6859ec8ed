#pragma once
// A dialog's hold on the live image and the status updates while it is open:
// it takes the live picture from the view's owners (IViewDialogHost::
// TakeLivePicture, itself the frames' receiver) and becomes the view's status
// receiver, and gives both back on Release or destruction: the picture to the
// owner before it, the status forwarding stops. Only what is still the
// dialog's is given back.
#include <functional>

#include "platform/command_poster.h"

class IViewDialogHost;
class QEvent;
class QObject;

// For a dialog's event(): a posted status update goes to `onStatus`, a converted
// frame to `onCapture`. True for every posted command (they are the dialog's alone).
bool DispatchTakenOver(QEvent* event, const std::function<void()>& onStatus,
                       const std::function<void()>& onCapture);

class CLiveTakeover {
 public:
  CLiveTakeover(IViewDialogHost& host, QObject& receiver);
  ~CLiveTakeover();
  CLiveTakeover(const CLiveTakeover&) = delete;
  CLiveTakeover& operator=(const CLiveTakeover&) = delete;

  // The live picture: frames to the receiver, live capture started unless the unit already captures.
  void TakeFrames();
  // ID_APM_UPD_STATUS to the receiver.
  void TakeStatus();
  void Release();

  bool HasFrames() const { return m_frames; }
  bool HasStatus() const { return m_status; }

 private:
  IViewDialogHost& m_host;
  PostTarget m_target;
  bool m_frames = false;
  bool m_status = false;
};
