// The run's screen calls queued on one thread and applied on another: the
// target sees every call in the order made, lines as they were when handed
// over, one posted command per stretch of waiting calls, and under overflow
// only developed lines go missing, counted.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <latch>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_ids.h"
#include "run/queued_run_screen.h"

namespace queued_run_screen_test {

// Line k: its number in the first two bytes, the rest made from it, so a line
// overwritten or torn while queued shows as "bad".
void FillLine(std::vector<std::uint8_t>& pixels, int k, int width) {
  pixels.assign(static_cast<std::size_t>(width) * 3, 0);
  pixels[0] = static_cast<std::uint8_t>(k);
  pixels[1] = static_cast<std::uint8_t>(k >> 8);
  for (std::size_t j = 2; j < pixels.size(); ++j) pixels[j] = static_cast<std::uint8_t>(k * 13 + j);
}

std::string LineToken(const std::uint8_t* pixels, int width) {
  const int k = pixels[0] | (pixels[1] << 8);
  for (int j = 2; j < width * 3; ++j)
    if (pixels[j] != static_cast<std::uint8_t>(k * 13 + j)) return "line:bad";
  return "line:" + std::to_string(k) + (width == 720 ? "" : "/" + std::to_string(width));
}

// The UI side: logs each call as a token, the same tokens Run() takes.
class CRecordingScreen final : public IMsrRunScreen {
 public:
  std::vector<std::string> log;
  int rowsAnswer = 0;
  std::function<void(const std::string& token)> onCall;  // runs after the call is logged

  void ShowRunLook(const SMsrRunLook& look) override { Note("look:" + look.fileLabel); }
  void SetSpeedRange(int maxSpeed, int warn) override {
    Note("speed:" + std::to_string(maxSpeed) + "," + std::to_string(warn));
  }
  void SelectBackground() override { Note("bg"); }
  void LayoutDevelopedImage(int width, int step) override {
    Note("layout:" + std::to_string(width) + "," + std::to_string(step));
  }
  int StartDevelopedImage(const SMsrRunStrip& strip) override {
    Note("start:" + std::to_string(strip.startDepthUm) + (strip.shallower ? "up" : "") + "," +
         std::to_string(strip.lineStepUm));
    return rowsAnswer;
  }
  void AppendDevelopedLine(const std::uint8_t* pixels, int width) override { Note(LineToken(pixels, width)); }
  void FollowDepth(int depth) override { Note("follow:" + std::to_string(depth)); }
  void RepaintDevelopedImage() override { Note("repaint"); }
  void PaintRingImageIfNew() override { Note("ring"); }
  void RefreshStatusDuringRun() override { Note("status"); }
  void BeginRunSnapshots(int fileNumber) override { Note("snap:" + std::to_string(fileNumber)); }
  void TakeSnapshot() override { Note("take"); }
  void EndRunSnapshots() override { Note("end"); }
  void ShowMessage(const std::string& text) override { Note("msg:" + text); }
  void ShowPlaneTrace(double centre, double height, double phase, bool fracture) override {
    char text[80];
    std::snprintf(text, sizeof text, "trace:%g,%g,%g%s", centre, height, phase, fracture ? "f" : "");
    Note(text);
  }
  void ShowNotice(const std::string& text) override { Note("notice:" + text); }
  void Redraw() override { Note("redraw"); }

  std::string Joined() const {
    std::string all;
    for (const std::string& token : log) all += (all.empty() ? "" : " ") + token;
    return all;
  }

 private:
  void Note(const std::string& token) {
    log.push_back(token);
    if (onCall) onCall(token);
  }
};

// Counts posts; the threaded test waits on them.
class CWaitingPoster final : public ICommandPoster {
 public:
  void Post(PostTarget target, std::uint32_t command) override {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_total;
    ++m_pending;
    if (target != expectedTarget || command != ID_APM_RUN_SCREEN) ++m_wrong;
    m_changed.notify_one();
  }
  int Total() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_total;
  }
  int Wrong() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_wrong;
  }
  // Takes one post, waiting for it; false once Finish() was called and none is left.
  bool TakePost() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_pending > 0 || m_finished; });
    if (m_pending == 0) return false;
    --m_pending;
    return true;
  }
  void Finish() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_finished = true;
    m_changed.notify_one();
  }

  PostTarget expectedTarget = nullptr;

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_total = 0;
  int m_pending = 0;
  int m_wrong = 0;
  bool m_finished = false;
};

class QueuedRunScreenTest : public ::testing::Test {
 protected:
  QueuedRunScreenTest() { poster.expectedTarget = &kView; }

  // Makes the calls of a script of tokens as the run would, on this thread.
  void Run(const std::string& script) {
    std::istringstream in(script);
    std::string token;
    while (in >> token) Call(token);
  }
  void Call(const std::string& token) {
    const std::size_t colon = token.find(':');
    const std::string name = token.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : token.substr(colon + 1);
    int a = 0, b = 0;
    if (name == "look") {
      look.fileLabel = arg;
      queue.ShowRunLook(look);
    } else if (name == "speed" && std::sscanf(arg.c_str(), "%d,%d", &a, &b) == 2) {
      queue.SetSpeedRange(a, b);
    } else if (name == "bg") {
      queue.SelectBackground();
    } else if (name == "layout" && std::sscanf(arg.c_str(), "%d,%d", &a, &b) == 2) {
      queue.LayoutDevelopedImage(a, b);
    } else if (name == "start") {
      SMsrRunStrip strip;
      strip.startDepthUm = std::stoi(arg);
      startAnswers.push_back(queue.StartDevelopedImage(strip));
    } else if (name == "line") {
      const int width = arg.find('/') == std::string::npos ? 720 : std::stoi(arg.substr(arg.find('/') + 1));
      FillLine(pixels, std::stoi(arg), width);
      queue.AppendDevelopedLine(pixels.data(), width);
      FillLine(pixels, 9999, width);  // the run reuses its buffer at once
    } else if (name == "follow") {
      queue.FollowDepth(std::stoi(arg));
    } else if (name == "repaint") {
      queue.RepaintDevelopedImage();
    } else if (name == "ring") {
      queue.PaintRingImageIfNew();
    } else if (name == "status") {
      queue.RefreshStatusDuringRun();
    } else if (name == "redraw") {
      queue.Redraw();
    } else if (name == "snap") {
      queue.BeginRunSnapshots(std::stoi(arg));
    } else if (name == "take") {
      queue.TakeSnapshot();
    } else if (name == "end") {
      queue.EndRunSnapshots();
    } else if (name == "msg") {
      queue.ShowMessage(arg);
    } else if (name == "notice") {
      queue.ShowNotice(arg);
    } else if (name == "trace") {
      double c = 0, h = 0, p = 0;
      char f = 0;
      ASSERT_GE(std::sscanf(arg.c_str(), "%lf,%lf,%lf%c", &c, &h, &p, &f), 3) << token;
      queue.ShowPlaneTrace(c, h, p, f == 'f');
    } else {
      FAIL() << "unknown call " << token;
    }
  }

  static constexpr int kView = 0;
  CRecordingScreen screen;
  CWaitingPoster poster;
  CQueuedRunScreen queue{screen, poster, &kView, ID_APM_RUN_SCREEN};
  SMsrRunLook look;
  std::vector<std::uint8_t> pixels;
  std::vector<int> startAnswers;
};

// ---- order and grouping ----

struct SOrderCase {
  const char* name;
  const char* calls;
  const char* applied;
};

void PrintTo(const SOrderCase& c, std::ostream* out) { *out << c.name; }

class QueuedRunScreenOrderTest : public QueuedRunScreenTest, public ::testing::WithParamInterface<SOrderCase> {};

TEST_P(QueuedRunScreenOrderTest, TheTargetSeesTheCallsOnlyWhenDrainedAndInOrder) {
  const SOrderCase& c = GetParam();
  Run(c.calls);
  EXPECT_TRUE(screen.log.empty());  // nothing touches the screen on the calling side
  queue.Drain();
  EXPECT_EQ(screen.Joined(), c.applied);
  EXPECT_EQ(queue.DroppedLines(), 0);
  screen.log.clear();
  queue.Drain();
  EXPECT_TRUE(screen.log.empty()) << "applied twice: " << screen.Joined();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueuedRunScreenOrderTest,
    ::testing::Values(
        SOrderCase{"EveryKindAcrossKinds",
                   "layout:720,250 speed:7812,80 start:1000 look:run bg snap:12 take redraw line:0 line:1/360 "
                   "follow:1250 repaint ring status trace:1500,12.5,90f notice:recovered msg:stopped end "
                   "look:idle",
                   // the look waiting since "run" shows the latest, "idle", in its place too
                   "layout:720,250 speed:7812,80 start:1000,250 look:idle bg snap:12 take redraw line:0 "
                   "line:1/360 follow:1250 repaint ring status trace:1500,12.5,90f notice:recovered "
                   "msg:stopped end look:idle"},
        // Neighbouring repaint calls apply once each, in a fixed order, with the newest depth.
        SOrderCase{"NeighbouringRepaintsApplyOnce", "follow:1 repaint redraw follow:2 ring repaint status ring",
                   "follow:2 repaint ring status redraw"},
        SOrderCase{"RepaintsApartStayApart", "follow:1 repaint line:4 follow:2 repaint msg:m redraw",
                   "follow:1 repaint line:4 follow:2 repaint msg:m redraw"},
        // One look slot: a look still waiting shows the newest one.
        SOrderCase{"LooksInARowShowTheLatestOnce", "look:a look:b look:c", "look:c"},
        SOrderCase{"ALookWaitingBehindLinesShowsTheLatest", "look:a line:1 repaint look:b line:2",
                   "look:b line:1 repaint line:2"},
        SOrderCase{"ALookAfterAMessageIsAppliedAfterItToo", "look:a msg:m look:b",
                   "look:b msg:m look:b"},
        SOrderCase{"SnapshotsAndTracesAreNeverMerged", "snap:3 take take trace:1,2,3 trace:1,2,3 end end",
                   "snap:3 take take trace:1,2,3 trace:1,2,3 end end"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueuedRunScreenTest, ALookQueuedAfterADrainTookTheLastOneIsShownAgain) {
  Run("look:a line:1");
  screen.onCall = [&](const std::string& token) {
    if (token == "look:a") Run("look:b");  // the link thread changes the look while the UI applies it
  };
  queue.Drain();
  screen.onCall = nullptr;
  queue.Drain();
  EXPECT_EQ(screen.Joined(), "look:a line:1 look:b");
}

// ---- posting ----

TEST_F(QueuedRunScreenTest, OnePostPerStretchOfWaitingCalls) {
  EXPECT_EQ(poster.Total(), 0);
  Run("look:a line:1 follow:3 repaint msg:m take");
  EXPECT_EQ(poster.Total(), 1);
  queue.Drain();
  EXPECT_EQ(poster.Total(), 1);
  queue.Drain();  // a drain with nothing waiting posts nothing
  EXPECT_EQ(poster.Total(), 1);
  Run("line:2 repaint");
  EXPECT_EQ(poster.Total(), 2);
  queue.Drain();
  EXPECT_EQ(screen.Joined(), "look:a line:1 follow:3 repaint msg:m take line:2 repaint");
  EXPECT_EQ(poster.Wrong(), 0);  // always our command, to our view
}

TEST_F(QueuedRunScreenTest, CallsMadeDuringADrainWaitForTheNextPost) {
  Run("line:1 repaint");
  screen.onCall = [&](const std::string& token) {
    if (token == "line:1") Run("msg:late");
  };
  queue.Drain();
  EXPECT_EQ(screen.Joined(), "line:1 repaint");
  EXPECT_EQ(poster.Total(), 2);  // posted again as the drain ended, not by the call itself
  screen.onCall = nullptr;
  queue.Drain();
  EXPECT_EQ(screen.Joined(), "line:1 repaint msg:late");
  EXPECT_EQ(poster.Total(), 2);
}

TEST_F(QueuedRunScreenTest, ADrainFromInsideAMessageBoxLeavesTheRestToTheOuterOne) {
  Run("msg:a line:1 notice:b");
  std::string appliedInside;
  screen.onCall = [&](const std::string& token) {
    if (token != "msg:a") return;
    queue.Drain();  // the box's own event loop delivers the command again
    appliedInside = screen.Joined();
  };
  queue.Drain();
  EXPECT_EQ(appliedInside, "msg:a");  // no second box over the first, nothing out of turn
  EXPECT_EQ(screen.Joined(), "msg:a line:1 notice:b");
}

// ---- the strip's rows ----

TEST_F(QueuedRunScreenTest, TheStartAnswersWithTheRowsTheUiPublishedLast) {
  Run("start:0");
  queue.SetStripRows(40);
  Run("start:0");
  screen.rowsAnswer = 57;
  queue.Drain();  // the UI's answer to a start is published
  Run("start:0");
  EXPECT_EQ(startAnswers, (std::vector<int>{0, 40, 57}));
}

// ---- lines ----

TEST_F(QueuedRunScreenTest, LinesAreCopiedWhenHandedOver) {
  std::vector<std::uint8_t> buffer;
  FillLine(buffer, 1, 720);
  queue.AppendDevelopedLine(buffer.data(), 720);
  FillLine(buffer, 2, 360);
  queue.AppendDevelopedLine(buffer.data(), 360);
  FillLine(buffer, 3, 720);  // the producer's buffer changes right after the call
  queue.Drain();
  EXPECT_EQ(screen.Joined(), "line:1 line:2/360");
}

TEST_F(QueuedRunScreenTest, ALineThatCannotBeHeldIsCountedAndPostsNothing) {
  std::vector<std::uint8_t> buffer(CQueuedRunScreen::kLineBytes + 3);
  queue.AppendDevelopedLine(buffer.data(), 0);
  queue.AppendDevelopedLine(buffer.data(), -1);
  queue.AppendDevelopedLine(buffer.data(), CQueuedRunScreen::kMaxLineWidth + 1);
  queue.AppendDevelopedLine(nullptr, 720);
  EXPECT_EQ(queue.DroppedLines(), 4);
  EXPECT_EQ(poster.Total(), 0);
  queue.Drain();
  EXPECT_TRUE(screen.log.empty());
}

// ---- overflow: the UI stalls while the run goes on ----

TEST_F(QueuedRunScreenTest, AStalledUiMissesOnlyLinesAndCountsThem) {
  const int slots = CQueuedRunScreen::kLineSlots;
  constexpr int kExtra = 50, kEvery = 40;
  const int lines = slots + kExtra;
  const auto barrier = [](int k) { return k % kEvery == kEvery - 1; };  // a look, a message and a snapshot
  for (int k = 0; k < lines; ++k) {
    Run("line:" + std::to_string(k) + " follow:" + std::to_string(k) + " repaint ring");
    if (barrier(k)) Run("look:" + std::to_string(k) + " msg:m" + std::to_string(k) + " take");
  }
  Run("follow:" + std::to_string(lines) + " status look:final end");
  EXPECT_EQ(queue.DroppedLines(), kExtra);
  EXPECT_EQ(poster.Total(), 1);
  queue.Drain();

  // The repaints of the lines past the ring join the last group before them;
  // every look (the latest), message and snapshot call keeps its place.
  int firstBarrierPast = slots - 1;
  while (!barrier(firstBarrierPast)) ++firstBarrierPast;
  ASSERT_LT(firstBarrierPast, lines);
  ASSERT_GE(firstBarrierPast + kEvery, lines);  // the only one among the dropped lines
  std::string expected;
  for (int k = 0; k < slots; ++k) {
    const int depth = k == slots - 1 ? firstBarrierPast : k;
    expected += "line:" + std::to_string(k) + " follow:" + std::to_string(depth) + " repaint ring ";
    if (barrier(k)) expected += "look:final msg:m" + std::to_string(k) + " take ";
  }
  if (!barrier(slots - 1)) expected += "look:final msg:m" + std::to_string(firstBarrierPast) + " take ";
  expected += "follow:" + std::to_string(lines) + " repaint ring status look:final end";
  EXPECT_EQ(screen.Joined(), expected);

  // Once drained the ring takes lines again.
  screen.log.clear();
  Run("line:7");
  queue.Drain();
  EXPECT_EQ(screen.Joined(), "line:7");
  EXPECT_EQ(queue.DroppedLines(), kExtra);
}

TEST_F(QueuedRunScreenTest, RareCallsOutgrowTheirRoomAndStayInOrder) {
  const int traces = 2 * CQueuedRunScreen::kEntrySlots;
  const int messages = 4 * CQueuedRunScreen::kTextSlots;
  std::string expected;
  for (int i = 0; i < traces; ++i) {
    const std::string trace = "trace:" + std::to_string(i) + ",1,2";
    Run(trace);
    expected += trace + " ";
    if (i % (traces / messages) == 0) {
      const std::string text = (i % 2 ? "msg:" : "notice:") + std::string(600, 'x') + std::to_string(i);
      Run(text);
      expected += text + " ";
    }
  }
  Run("line:1");  // the grown queue still takes lines
  expected += "line:1";
  queue.Drain();
  EXPECT_EQ(screen.Joined(), expected);
  EXPECT_EQ(queue.DroppedLines(), 0);
}

// ---- two threads ----

// Meant for the ThreadSanitizer build as well: the link thread makes the calls
// while this thread drains on each post, as the UI would.
TEST(QueuedRunScreenThreads, WhatTheLinkThreadQueuesTheUiThreadGetsWholeAndInOrder) {
  CRecordingScreen screen;
  CWaitingPoster poster;
  const int view = 0;
  poster.expectedTarget = &view;
  CQueuedRunScreen queue(screen, poster, &view, ID_APM_RUN_SCREEN);
  constexpr int kLines = 3000;
  constexpr int kMessageEvery = 100;
  constexpr int kStallUntil = 1500;  // the UI takes its first post only once the link is this far
  std::latch linkFarAhead(1);

  std::thread link([&] {
    std::vector<std::uint8_t> pixels;
    SMsrRunLook look;
    SMsrRunStrip strip;
    (void)queue.StartDevelopedImage(strip);
    for (int k = 0; k < kLines; ++k) {
      FillLine(pixels, k, 720);
      queue.AppendDevelopedLine(pixels.data(), 720);
      FillLine(pixels, 0xFFFF, 720);
      queue.FollowDepth(k);
      queue.RepaintDevelopedImage();
      queue.PaintRingImageIfNew();
      look.fileLabel = "look " + std::to_string(k) + " of a run long enough to live on the heap";
      queue.ShowRunLook(look);
      if (k % kMessageEvery == 0) queue.ShowMessage(std::to_string(k));
      if (k == kStallUntil) linkFarAhead.count_down();
    }
    look.fileLabel = "final";
    queue.ShowRunLook(look);
    queue.EndRunSnapshots();
    poster.Finish();
  });
  ASSERT_TRUE(poster.TakePost());
  linkFarAhead.wait();  // a stalled UI: the ring fills and lines are dropped
  queue.Drain();
  while (poster.TakePost()) queue.Drain();  // from here on both sides run together
  link.join();

  // No final drain: every call made must have been applied through a post.
  int lastLine = -1, lines = 0, lastDepth = -1, lastLookLine = -1;
  std::vector<std::string> messages;
  std::string lastLook;
  for (const std::string& token : screen.log) {
    if (token.rfind("line:", 0) == 0) {
      ASSERT_NE(token, "line:bad");
      const int k = std::stoi(token.substr(5));
      EXPECT_GT(k, lastLine);
      lastLine = k;
      ++lines;
    } else if (token.rfind("follow:", 0) == 0) {
      const int depth = std::stoi(token.substr(7));
      EXPECT_GE(depth, lastDepth);
      lastDepth = depth;
    } else if (token.rfind("msg:", 0) == 0) {
      messages.push_back(token.substr(4));
    } else if (token.rfind("look:", 0) == 0) {
      lastLook = token.substr(5);
      if (lastLook != "final") {
        const int k = std::stoi(lastLook.substr(5));
        EXPECT_GE(k, lastLookLine);  // never an older look after a newer one
        lastLookLine = k;
      }
    }
  }
  EXPECT_EQ(lines + queue.DroppedLines(), kLines);
  EXPECT_GT(queue.DroppedLines(), 0);
  EXPECT_GT(lines, CQueuedRunScreen::kLineSlots);  // the ring was taken again after the stall
  ASSERT_EQ(messages.size(), static_cast<std::size_t>(kLines / kMessageEvery));
  for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i], std::to_string(i * kMessageEvery));
  EXPECT_EQ(lastLook, "final");
  EXPECT_EQ(lastDepth, kLines - 1);
  ASSERT_FALSE(screen.log.empty());
  EXPECT_EQ(screen.log.back(), "end");
  EXPECT_EQ(poster.Wrong(), 0);
  const std::size_t applied = screen.log.size();
  queue.Drain();
  EXPECT_EQ(screen.log.size(), applied);
}

}  // namespace queued_run_screen_test
