#pragma once
// The main view inside the real main frame, driven by QTest keys and clicks
// against the simulated unit with a fake clock. Posted commands are Qt events,
// delivered after every tick as the event loop would deliver them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/karvo_doc.h"
#include "app/main_frame.h"
#include "platform/posted_command.h"
#include "device/waiter.h"
#include "platform/drives.h"
#include "screen/karvo_view.h"
#include "screen/view_controls.h"
#include "sim/sim_unit.h"
#include "sim/sim_usb_port.h"
#include "support/temp_dir.h"

class CViewClockWaiter final : public IWaiter {
 public:
  explicit CViewClockWaiter(CFakeClock& clock) : m_clock(clock) {}
  void WaitMs(std::uint32_t ms) override { m_clock.Advance(ms); }

 private:
  CFakeClock& m_clock;
};

class CFixedDrives final : public IDriveProbe {
 public:
  DriveType TypeOf(const std::string&) const override { return DriveType::Fixed; }
};

// Scripted record-folder dialogues: every message is kept, the picker gives `pick`.
class CScriptedFolderDialogs final : public IFolderDialogs {
 public:
  void ShowInfo(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    messages.push_back(text);
    return false;
  }
  std::optional<std::string> PickFolder(const std::string&) override { return pick; }
  std::vector<std::string> messages;
  std::optional<std::string> pick;
};

// A run that only says what state it is in and notes what it was asked.
class CFakeRun final : public IRunControl {
 public:
  bool IsArmed() const override { return armed; }
  bool IsRunning() const override { return running; }
  bool IsRecording() const override { return recording; }
  bool RecordFileOpen() const override { return running && recording; }
  void OnRecordCommand() override { calls.push_back("record"); }
  void OnViewCommand() override { calls.push_back("view"); }
  void OnRunMeasure() override { calls.push_back("measure"); }
  void StartArmed(bool raise) override { calls.push_back(raise ? "start-raise" : "start-lower"); }
  void RodWhileRunning(bool raise) override { calls.push_back(raise ? "run-raise" : "run-lower"); }
  void StopWinchWhileRunning() override { calls.push_back("run-stop-winch"); }
  void Cancel() override { calls.push_back("cancel"); }
  void Stop() override { calls.push_back("stop"); }
  void OnViewUpdate() override {}
  void RunStep() override {}
  void OnFrameDuringRun() override {}
  void OnUnitGone() override { calls.push_back("gone"); }
  bool MeasurementSetup(QWidget*) override {
    calls.push_back("setup");
    return true;
  }
  void StopForExit() override { calls.push_back("stop-for-exit"); }
  bool armed = false, running = false, recording = false;
  std::vector<std::string> calls;
};

class ViewFixture : public ::testing::Test {
 protected:
  // Only the test's ticks step the link unless ownTick: the frame's real timer, firing inside a
  // dialog's event loop, would add steps at moments no test chose.
  explicit ViewFixture(bool ownTick = false) {
    document.OnNewDocument();
    EXPECT_TRUE(document.WriteSaveFolder(folder.Folder()));
    CMainFrame::SPlatform platform;
    platform.port = &port;
    platform.clock = &clock;
    platform.poster = &poster;
    platform.waiter = &waiter;
    platform.powerSupplyRoot = folder.Folder() + "no-power";
    platform.message = [](QWidget*, CMainFrame::EMessage, const QString&) { return false; };
    platform.ownTick = ownTick;
    frame = std::make_unique<CMainFrame>(&document, platform);
    view = new CKarvoView(&document);
    auto ownedRun = std::make_unique<CFakeRun>();
    run = ownedRun.get();
    view->SetRunControl(std::move(ownedRun));
    view->SetMessageFunction([this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
    view->SetExitConfirmation([this](QWidget*) {
      ++confirmations;
      return confirmAnswer;
    });
    view->SetFolderDialogs(&folderDialogs);
    view->SetDriveProbe(&drives);
    frame->SetView(view);
    frame->installEventFilter(&exitWatch);
  }
  ~ViewFixture() override { frame.reset(); }

  // Watches the frame for the exit command without letting it end anything.
  class CExitWatch final : public QObject {
   public:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == CCommandEvent::EventType() &&
          static_cast<CCommandEvent*>(event)->Command() == ID_APP_EXIT) {
        ++exits;
        return true;
      }
      return false;
    }
    int exits = 0;
  };

  // Commands posted while handling others are delivered too.
  void Deliver() {
    for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, CCommandEvent::EventType());
  }
  void StartUp() {
    ASSERT_TRUE(frame->Create());
    frame->RouteCommand(ID_APM_APP_STARTUP);
    frame->show();
    QApplication::setActiveWindow(frame.get());
    Deliver();
  }
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(16);
      frame->OnTimer();
      Deliver();
    }
  }
  void TickMs(int ms) { Tick((ms + 15) / 16); }
  bool StartInitialised() {
    StartUp();
    for (int i = 0; i < 300 && !view->UnitInitialised(); ++i) Tick();
    TickMs(300);  // first view updates
    return view->UnitInitialised();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!frame->isActiveWindow()) QApplication::setActiveWindow(frame.get());
    QTest::keyClick(view, key, modifiers);
    Deliver();
  }
  void Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(view->Control(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    Deliver();
  }
  QString Text(int id) const { return view->ControlText(id); }
  // Motion blocks (request 0x89) that reached the unit since `from`.
  struct SMotion {
    int sub;
    int direction;
    int speed;
    bool operator==(const SMotion&) const = default;
  };
  std::vector<SMotion> MotionsSince(std::size_t from) const {
    std::vector<SMotion> out;
    for (std::size_t i = from; i < unit.HistoryCount(); ++i) {
      const CSimCommand& c = unit.History(i);
      if (c.code == 0x89 && c.hasData) out.push_back({c.data[3], c.data[11], c.data[4] << 8 | c.data[5]});
    }
    return out;
  }
  int CountSince(std::size_t from, std::uint8_t code) const {
    int n = 0;
    for (std::size_t i = from; i < unit.HistoryCount(); ++i) n += unit.History(i).code == code ? 1 : 0;
    return n;
  }

  CTempDir folder;
  CFakeClock clock{50000};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CQtCommandPoster poster;
  CViewClockWaiter waiter{clock};
  CKarvoDoc document{folder.Folder()};
  CFixedDrives drives;
  CScriptedFolderDialogs folderDialogs;
  CExitWatch exitWatch;
  std::unique_ptr<CMainFrame> frame;
  CKarvoView* view = nullptr;
  CFakeRun* run = nullptr;
  std::vector<std::string> messages;
  int confirmations = 0;
  bool confirmAnswer = false;
};
