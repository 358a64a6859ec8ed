#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <vector>

#include "app/posted_command.h"

namespace {

// Records the command numbers it receives, and whether one arrived while
// the poster was still running.
class CRecorder : public QObject {
 public:
  std::vector<std::uint32_t> received;
  bool insidePoster = false;
  bool arrivedInsidePoster = false;

 protected:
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
  target.insidePoster = true;
  poster.Post(CQtCommandPoster::TargetOf(&target), 32771);
  PostCommand(&target, 32778);
  poster.Post(CQtCommandPoster::TargetOf(&target), 32807);
  EXPECT_TRUE(target.received.empty());
  target.insidePoster = false;

  QCoreApplication::sendPostedEvents(&target);
  EXPECT_FALSE(target.arrivedInsidePoster);
  EXPECT_EQ(target.received, (std::vector<std::uint32_t>{32771, 32778, 32807}));
}

TEST(PostedCommand, NullTargetIsIgnored) {
  CQtCommandPoster poster;
  poster.Post(nullptr, 32771);  // must neither crash nor queue anything
  PostCommand(nullptr, 32771);
  QCoreApplication::processEvents();
  SUCCEED();
}

}  // namespace
