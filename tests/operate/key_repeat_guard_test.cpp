// The key repeat rule: only the first press of a held key counts.
#include <gtest/gtest.h>

#include "operate/key_repeat_guard.h"

namespace {

TEST(KeyRepeatGuard, AHeldKeyCountsOnceWhetherOrNotTheSystemMarksItsRepeats) {
  struct SEvent {
    bool press;
    int entry;
    bool autoRepeat;
    bool counts;  // for presses
  };
  struct SCase {
    const char* name;
    std::vector<SEvent> events;
  };
  // With marked repeats, a release flagged as auto-repeat leaves the key down, and only the
  // unflagged release lets the next press count. Without flags, a second press with no release in
  // between does not count. Each key is tracked on its own: key 2 stays down after key 1 is
  // released.
  const SCase cases[] = {
      {"marked repeats", {{true, 1, false, true}, {true, 1, true, false}, {false, 1, true, false},
                          {true, 1, true, false}, {false, 1, false, false}, {true, 1, false, true}}},
      {"unmarked repeats", {{true, 1, false, true}, {true, 1, false, false}, {true, 1, false, false},
                            {false, 1, false, false}, {true, 1, false, true}}},
      {"two keys apart", {{true, 1, false, true}, {true, 2, false, true}, {false, 1, false, false},
                          {true, 2, false, false}, {true, 1, false, true}}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh guard for each case, so no key starts down.
    CKeyRepeatGuard guard;
    int i = 0;
    for (const SEvent& e : c.events) {
      if (e.press)
        EXPECT_EQ(guard.Press(e.entry, e.autoRepeat), e.counts) << "event " << i;
      else
        guard.Release(e.entry, e.autoRepeat);
      ++i;
    }
  }
}

TEST(KeyRepeatGuard, LosingTheFocusReleasesEveryKey) {
  CKeyRepeatGuard guard;
  ASSERT_TRUE(guard.Press(3, false));
  ASSERT_FALSE(guard.Press(3, false));
  guard.ReleaseAll();  // the release went to another window
  EXPECT_FALSE(guard.IsDown(3));
  EXPECT_TRUE(guard.Press(3, false));
}

}  // namespace
