/*
 * A press counts only when it is not a repeat and the key was not already down.
 */
#include "operate/key_repeat_guard.h"

bool CKeyRepeatGuard::Press(int entry, bool autoRepeat) {
  if (autoRepeat) return false;
  return m_down.insert(entry).second;
}

void CKeyRepeatGuard::Release(int entry, bool autoRepeat) {
  if (!autoRepeat) m_down.erase(entry);
}
