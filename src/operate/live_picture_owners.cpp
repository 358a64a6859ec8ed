/*
 * Keeps the owners as a stack: Take pushes, and GiveBack pops only the top. The free functions
 * point the capture unit's frames at a receiver.
 */
#include "operate/live_picture_owners.h"

#include "device/unit_usb_cap.h"

void CLivePictureOwners::Take(const void* owner, PostTarget receiver) {
  // A null owner is ignored, since Owner() uses null for the view itself.
  if (owner != nullptr) m_owners.push_back({owner, receiver});
}

bool CLivePictureOwners::GiveBack(const void* owner) {
  if (m_owners.empty() || m_owners.back().owner != owner) return false;
  m_owners.pop_back();
  return true;
}

void SendLiveFrames(CUnitUsbCap& cap, PostTarget receiver) {
  cap.SetNotifyWindow(receiver);
  // A unit that is already capturing only gets the new receiver; its geometry and capture are left
  // as they are.
  if (cap.IsCapturing()) return;
  cap.SetLiveGeometryDefaults();
  cap.StartLiveCapture();
}

void StopLiveFrames(CUnitUsbCap& cap, PostTarget receiver) {
  cap.StopLiveCapture();
  ForgetLiveFramesReceiver(cap, receiver);
}

void ForgetLiveFramesReceiver(CUnitUsbCap& cap, PostTarget receiver) {
  if (cap.NotifyWindow() == receiver) cap.SetNotifyWindow(nullptr);
}
