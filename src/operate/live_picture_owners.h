#pragma once
// Who has the live ring picture: the main view when nobody took it, else the
// last dialog that took it. A dialog opened from another one takes it over and
// gives it back to that one; the hand-backs come in the reverse order of the
// takes, and only the one that has it now can give it back. Each owner names
// where its frames go (null: to nobody, as while the view greys its square).
#include <vector>

#include "platform/command_poster.h"

class CUnitUsbCap;

class CLivePictureOwners {
 public:
  // `owner` takes the picture (identified by its address; never null).
  void Take(const void* owner, PostTarget receiver = nullptr);
  // False (and nothing changes) when `owner` does not have the picture now.
  bool GiveBack(const void* owner);
  // Null: the view's own.
  const void* Owner() const { return m_owners.empty() ? nullptr : m_owners.back().owner; }
  // Where the frames of the owner now go; null also when the view has the picture.
  PostTarget Receiver() const { return m_owners.empty() ? nullptr : m_owners.back().receiver; }
  bool Lent() const { return !m_owners.empty(); }
  int Depth() const { return static_cast<int>(m_owners.size()); }

 private:
  struct SOwner {
    const void* owner;
    PostTarget receiver;
  };
  std::vector<SOwner> m_owners;
};

// The capture unit's side of a hand-over. Frames to `receiver`; live capture
// started (live geometry) unless the unit already captures.
void SendLiveFrames(CUnitUsbCap& cap, PostTarget receiver);
// The frames to `receiver` stop after the current one.
void StopLiveFrames(CUnitUsbCap& cap, PostTarget receiver);
// Only the second half: `receiver` gets no more frame notices (it may be deleted next).
void ForgetLiveFramesReceiver(CUnitUsbCap& cap, PostTarget receiver);
