/*
 * Tests for the command posting helpers, CQtCommandPoster and the free PostCommand. A posted
 * command reaches its target as a CCommandEvent only when posted events are delivered, never while
 * the post call is still running. Commands from both paths keep the order they were posted in.
 * Posts made on another thread wait in the poster until the UI thread relays them, either when its
 * notifier wakes the event loop or when Flush is called. A null target is dropped without Qt ever
 * seeing it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <thread>
#include <vector>

#include "platform/posted_command.h"
#include "platform/command_ids.h"

namespace {

// Records the command numbers it receives, and whether one arrived while
// the poster was still running.
class CRecorder : public QObject {
 public:
  // Command numbers in the order the events were handled.
  std::vector<std::uint32_t> received;
  // Set by the test around its post calls, so a synchronous delivery would be caught.
  bool insidePoster = false;
  bool arrivedInsidePoster = false;

 protected:
  // Consumes only command events; every other event goes to QObject so the object still behaves
  // normally.
  bool event(QEvent* e) override {
    if (e->type() == CCommandEvent::EventType()) {
      if (insidePoster) arrivedInsidePoster = true;
      received.push_back(static_cast<CCommandEvent*>(e)->Command());
      return true;
    }
    return QObject::event(e);
  }
};

TEST(PostedCommand, ArriveLaterInOrderNeverInsidePoster) {
  CRecorder target;
  CQtCommandPoster poster;
  // Raised for all three posts, so any delivery inside Post or PostCommand would set
  // arrivedInsidePoster.
  target.insidePoster = true;
  poster.Post(CQtCommandPoster::TargetOf(&target), ID_APM_APP_STARTUP);
  // Mixes in the free function, so the order check covers both posting paths sharing one queue.
  PostCommand(&target, ID_APM_UPD_VIEW);
  poster.Post(CQtCommandPoster::TargetOf(&target), ID_APM_UI_EVENT);
  EXPECT_TRUE(target.received.empty());
  target.insidePoster = false;

  QCoreApplication::sendPostedEvents(&target);
  EXPECT_FALSE(target.arrivedInsidePoster);
  // The literal numbers fix both the values the three ids must carry and the order they were
  // posted in.
  EXPECT_EQ(target.received, (std::vector<std::uint32_t>{32771, 32778, 32807}));
}

// A post from another thread (the device link's) waits in the poster until the UI thread relays
// it, woken by the poster's notifier or asked by a Flush; it then arrives there in order.
TEST(PostedCommand, PostsFromAnotherThreadAreRelayedByTheUiThreadInOrder) {
  const std::vector<std::uint32_t> commands{ID_APM_UPD_CAPTURE, ID_APM_UPD_VIEW, ID_APM_UI_EVENT};
  // Runs twice, once relaying through Flush and once through the notifier, with a fresh target and
  // poster each time.
  for (const bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "Flush" : "notifier");
    CRecorder target;
    CQtCommandPoster poster;
    std::thread other([&] {
      for (std::uint32_t command : commands) poster.Post(CQtCommandPoster::TargetOf(&target), command);
    });
    // Joining first means every post has finished before the UI thread looks at the target.
    other.join();
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_TRUE(target.received.empty()) << "no event was made on the other thread";
    if (flush) {
      poster.Flush();
      QCoreApplication::sendPostedEvents(&target);
    } else {
      // Waits for at most 100 event-loop wakeups, so a poster that never notifies fails the test
      // instead of hanging.
      for (int i = 0; i < 100 && target.received.size() < commands.size(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(target.received, commands);
  }
}

// Counts the command events the application delivers to any object.
class CCommandCounter : public QObject {
 public:
  int seen = 0;

 protected:
  // Returning false only observes, so the event still reaches its receiver.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == CCommandEvent::EventType()) ++seen;
    return false;
  }
};

int g_qtWarnings = 0;
void CountQtWarnings(QtMsgType type, const QMessageLogContext&, const QString&) {
  // Counts warnings and worse, so a null receiver reaching Qt would show up here.
  if (type != QtDebugMsg && type != QtInfoMsg) ++g_qtWarnings;
}

TEST(PostedCommand, NullTargetIsIgnored) {
  CCommandCounter counter;
  // An application-wide filter counts command events for any receiver, including ones that would
  // go nowhere.
  QCoreApplication::instance()->installEventFilter(&counter);
  g_qtWarnings = 0;
  const QtMessageHandler previous = qInstallMessageHandler(&CountQtWarnings);
  CRecorder target;
  CQtCommandPoster poster;
  poster.Post(nullptr, ID_APM_APP_STARTUP);
  PostCommand(nullptr, ID_APM_APP_STARTUP);
  poster.Post(CQtCommandPoster::TargetOf(&target), ID_APM_UPD_VIEW);  // the control
  // With no receiver given, every pending posted event is delivered, not just the target's.
  QCoreApplication::sendPostedEvents();
  // The handler and the filter are removed before the checks, so neither outlives this test.
  qInstallMessageHandler(previous);
  QCoreApplication::instance()->removeEventFilter(&counter);
  EXPECT_EQ(counter.seen, 1) << "only the control was delivered";
  EXPECT_EQ(target.received, std::vector<std::uint32_t>{ID_APM_UPD_VIEW});
  EXPECT_EQ(g_qtWarnings, 0) << "Qt was never handed a null receiver";
}

}  // namespace
