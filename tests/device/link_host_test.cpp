// The link's own thread: work handed over runs there, between two steps, in
// the order given; a call given up never runs later. Real threads, no sleeps:
// the steps are held and released through a gate the test controls.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "device/link_host.h"

namespace {

// Holds the link's step until the test opens it; counts steps and tells the test.
class CStepGate {
 public:
  // Marks the link thread as inside a step, counts the step and wakes any WaitForStep, then blocks
  // until Open. m_open is never reset, so once the gate is opened every later step passes straight
  // through.
  void Step() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_inStep = true;
    ++m_steps;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
    m_inStep = false;
  }
  // Latches the gate open and wakes a step that is held in Step.
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  // Returns once at least count steps have begun. With the gate still shut, WaitForStep(1) leaves
  // the link thread parked inside its first step.
  void WaitForStep(int count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_steps >= count; });
  }
  // Read under the mutex because work on the link thread checks a flag that the stepping code
  // writes.
  bool InStep() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inStep;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
  bool m_inStep = false;
  int m_steps = 0;
};

class LinkHostTest : public ::testing::Test {
 protected:
  // Opens the gate before Stop so a link thread held in Step can leave it. gate is declared before
  // host, so it outlives the host whose step lambda uses it.
  ~LinkHostTest() override {
    gate.Open();
    host.Stop();
  }
  CStepGate gate;
  CLinkHost host{[this] { gate.Step(); }};
};

TEST_F(LinkHostTest, WithoutItsThreadWorkRunsAtOnceOnTheCallersThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ranOn;
  auto work = [&] { ranOn = std::this_thread::get_id(); };
  EXPECT_TRUE(host.OnLinkSide());
  EXPECT_FALSE(host.OwnThread());
  // Before Start the host has no thread, so Call runs the work right here and reports true.
  EXPECT_TRUE(host.Call(CLinkWork(work)));
  EXPECT_EQ(ranOn, caller);
  int posted = 0;
  int* counter = &posted;
  EXPECT_TRUE(host.Post([counter] { ++*counter; }));
  EXPECT_EQ(posted, 1) << "a post without the thread runs before it returns";
}

TEST_F(LinkHostTest, WorkRunsOnTheLinkThreadBetweenStepsInTheOrderHandedOver) {
  // Opened first so no step holds the thread, and only queue order is under test.
  gate.Open();
  host.Start(std::chrono::milliseconds(1));
  ASSERT_TRUE(host.OwnThread());
  EXPECT_FALSE(host.OnLinkSide());

  std::vector<int> order;  // touched only on the link thread
  std::vector<int>* log = &order;
  bool sawStep = false;
  std::thread::id ranOn;
  // Every third index goes through Call and the rest through Post. The expected 0..199 shows that
  // both kinds share one order.
  for (int i = 0; i < 200; ++i) {
    if (i % 3 == 0) {
      auto work = [&, i] {
        sawStep = sawStep || gate.InStep();
        ranOn = std::this_thread::get_id();
        log->push_back(i);
      };
      ASSERT_TRUE(host.Call(CLinkWork(work)));
    } else {
      ASSERT_TRUE(host.Post([log, i] { log->push_back(i); }));
    }
  }
  std::vector<int> seen;
  auto copy = [&] { seen = order; };
  // The copy runs on the link thread, so order is touched only there. This Call returns only after
  // all earlier work has run.
  ASSERT_TRUE(host.Call(CLinkWork(copy)));
  std::vector<int> expected;
  for (int i = 0; i < 200; ++i) expected.push_back(i);
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(sawStep) << "work ran inside a step";
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_GT(host.Steps(), 0u);
}

TEST_F(LinkHostTest, ACallNotStartedInTimeIsWithdrawnAndNeverRuns) {
  host.Start(std::chrono::milliseconds(1));
  gate.WaitForStep(1);  // the link is held inside its first step
  bool ran = false;
  auto late = [&] { ran = true; };
  // The link thread is held in a step, so it cannot take the call within the limit of 5 and Call
  // reports false.
  EXPECT_FALSE(host.Call(CLinkWork(late), 5));
  gate.Open();
  bool after = false;
  auto next = [&] { after = true; };
  ASSERT_TRUE(host.Call(CLinkWork(next)));
  EXPECT_TRUE(after);
  EXPECT_FALSE(ran) << "a request the caller stopped waiting for went out later";
}

TEST_F(LinkHostTest, AFullQueueRefusesAPostAndLosesNothingQueued) {
  host.Start(std::chrono::milliseconds(1));
  gate.WaitForStep(1);
  std::atomic<int> ran{0};
  std::atomic<int>* counter = &ran;
  // kQueueSize posts fill the queue while the thread is held.
  for (std::size_t i = 0; i < CLinkHost::kQueueSize; ++i) ASSERT_TRUE(host.Post([counter] { ++*counter; }));
  EXPECT_FALSE(host.Post([counter] { ++*counter; }));
  gate.Open();
  auto none = [] {};
  // This empty Call returns only after the posts queued ahead of it have run. The count then
  // equals kQueueSize, so the refused post never ran.
  ASSERT_TRUE(host.Call(CLinkWork(none)));
  EXPECT_EQ(ran.load(), static_cast<int>(CLinkHost::kQueueSize));
}

TEST_F(LinkHostTest, StopRunsWhatIsQueuedThenWorkRunsOnTheCaller) {
  host.Start(std::chrono::milliseconds(1));
  gate.WaitForStep(1);
  std::atomic<int> ran{0};
  std::atomic<int>* counter = &ran;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(host.Post([counter] { ++*counter; }));
  gate.Open();
  // Stop runs the five queued posts before returning.
  host.Stop();
  EXPECT_EQ(ran.load(), 5);
  EXPECT_FALSE(host.OwnThread());
  std::thread::id ranOn;
  auto work = [&] { ranOn = std::this_thread::get_id(); };
  EXPECT_TRUE(host.Call(CLinkWork(work)));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
