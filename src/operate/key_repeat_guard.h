#pragma once
// The key repeat rule for keys that command the winch, a run, the depth or a
// file: only the first press of a held key counts. A press is a repeat when
// the window system says so; as a fallback a key is down from its first press
// until a release that is not a repeat, or until the window loses the focus,
// and a press of a key already down is ignored. Keys are told apart by the
// index of their entry in the key table.
#include <set>

class CKeyRepeatGuard {
 public:
  // True when the press counts.
  bool Press(int entry, bool autoRepeat);
  void Release(int entry, bool autoRepeat);
  // The window lost the focus: no key is down any more.
  void ReleaseAll() { m_down.clear(); }
  bool IsDown(int entry) const { return m_down.count(entry) != 0; }

 private:
  std::set<int> m_down;
};
