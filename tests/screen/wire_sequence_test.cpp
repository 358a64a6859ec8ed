// What goes on the wire, step by step, in one scripted recording run from the keyboard: start-up
// and the unit's initialisation, the setup, F8, a held Down, Space, Down again, F8, the finish.
// The transfers of each 16 ms step are compared with the sequence kept beside this file, so a
// change that moves, adds or drops a transfer, or changes a byte, shows the step where it does.
// After a deliberate change of the protocol, write the sequence anew with
// KARVO_WRITE_WIRE_SEQUENCE=1 and read the difference before committing it.
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "run/msr_run_control.h"
#include "screen/view_run_screen.h"
#include "sim/sim_trace.h"
#include "view_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each transfer as the trace writes it, its bytes folded into a short hash, keyed by the step
// (ms since the first transfer, so the sequence does not depend on the clock's start).
class CStepRecorder final : public ISimTransferObserver {
 public:
  void OnTransfer(const CSimTransfer& transfer) override {
    if (!m_started) {
      m_started = true;
      m_origin = transfer.timeMs;
    }
    CSimTransfer shown = transfer;
    shown.data = nullptr;  // the bytes go in as a hash: the head of a frame is 128 hex digits
    char line[CSimTrace::kLineMax];
    CSimTrace::Format(shown, line);
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; transfer.data != nullptr && i < transfer.moved; ++i)
      hash = (hash ^ transfer.data[i]) * 16777619u;
    char tail[16];
    std::snprintf(tail, sizeof tail, " %08x", hash);
    m_steps[transfer.timeMs - m_origin] += std::string(line) + tail + "\n";
  }
  const std::map<std::uint64_t, std::string>& Steps() const { return m_steps; }

 private:
  bool m_started = false;
  std::uint64_t m_origin = 0;
  std::map<std::uint64_t, std::string> m_steps;
};

std::string Serialise(const std::map<std::uint64_t, std::string>& steps) {
  std::string out;
  for (const auto& [t, lines] : steps) out += "step " + std::to_string(t) + "\n" + lines;
  return out;
}

std::map<std::uint64_t, std::string> Parse(std::istream& in) {
  std::map<std::uint64_t, std::string> steps;
  std::string line;
  std::uint64_t step = 0;
  while (std::getline(in, line)) {
    if (line.rfind("step ", 0) == 0) {
      step = std::stoull(line.substr(5));
      steps[step];
    } else {
      steps[step] += line + "\n";
    }
  }
  return steps;
}

class WireSequence : public ViewFixture {
 protected:
  WireSequence() {
    fs::create_directories(folder.Path() / "data");
    control = &AttachMeasurementRun(*view, *frame, document, folder.Folder() + "data/");
    run = nullptr;
    port.SetObserver(&recorder);
  }
  ~WireSequence() override { port.SetObserver(nullptr); }

  void ConfirmSetup() {
    QTimer::singleShot(0, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        QApplication::setActiveWindow(modal);
        QTest::keyClick(modal, Qt::Key_F8);
      }
    });
    Key(Qt::Key_F1);
  }
  // A key held for `ms`: the press, the auto-repeats every 33 ms (ignored as repeats), the release.
  void HoldKey(Qt::Key key, int ms) {
    QTest::keyPress(view, key);
    Deliver();
    for (int t = 0; t < ms; t += 32) {
      Tick(2);
      QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(view, &repeat);
      Deliver();
    }
    QTest::keyRelease(view, key);
    Deliver();
  }

  CStepRecorder recorder;
  CMsrRunControl* control = nullptr;
};

TEST_F(WireSequence, AKeyboardRecordingRunSendsTheSameTransfersInEveryStep) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  ASSERT_EQ(control->Run().SetupCount(), 1);
  TickMs(200);
  Key(Qt::Key_F8);
  ASSERT_TRUE(control->Run().IsArmed());
  HoldKey(Qt::Key_Down, 400);
  ASSERT_EQ(control->Run().RunPhase(), CMsrRun::kRunning);
  TickMs(1500);
  Key(Qt::Key_Space);
  TickMs(300);
  Key(Qt::Key_Down);
  TickMs(700);
  Key(Qt::Key_F8);
  for (int i = 0; i < 400 && control->Run().RunPhase() != CMsrRun::kIdle; ++i) Tick();
  ASSERT_EQ(control->Run().RunPhase(), CMsrRun::kIdle);
  TickMs(500);
  ASSERT_GT(control->Run().LinesTaken(), 40);

  const fs::path kept = fs::path(KARVO_WIRE_SEQUENCE_FILE);
  if (std::getenv("KARVO_WRITE_WIRE_SEQUENCE") != nullptr) {
    std::ofstream(kept) << Serialise(recorder.Steps());
    GTEST_SKIP() << "written anew: " << kept;
  }
  std::ifstream in(kept);
  ASSERT_TRUE(in) << kept;
  const std::map<std::uint64_t, std::string> expected = Parse(in);
  const std::map<std::uint64_t, std::string>& actual = recorder.Steps();
  ASSERT_GT(expected.size(), 100u);
  auto e = expected.begin();
  auto a = actual.begin();
  for (; e != expected.end() && a != actual.end(); ++e, ++a) {
    ASSERT_EQ(a->first, e->first) << "a step moved: expected the next step at " << e->first << " ms, got "
                                  << a->first << " ms with\n" << a->second;
    ASSERT_EQ(a->second, e->second) << "the step at " << e->first << " ms";
  }
  EXPECT_EQ(e, expected.end()) << "steps missing from " << e->first << " ms";
  EXPECT_EQ(a, actual.end()) << "steps added from " << a->first << " ms";
}

}  // namespace
