#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QLocalServer>
#include <QSignalSpy>
#include <QUuid>

namespace {

QString UniqueName() { return "karvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }

TEST(SingleInstance, SecondStartWakesTheFirstAndGivesWay) {
  const QString name = UniqueName();
  CSingleInstance first(name);
  ASSERT_TRUE(first.Claim());
  QSignalSpy woken(&first, &CSingleInstance::WakeRequested);

  CSingleInstance second(name);
  EXPECT_FALSE(second.Claim());
  EXPECT_TRUE(woken.count() > 0 || woken.wait(5000));
  EXPECT_EQ(woken.count(), 1);
}

TEST(SingleInstance, ASocketLeftByADeadProgramIsTakenOver) {
  const QString name = UniqueName();
  {
    // A listener that goes away without cleaning up stands in for a crash.
    QLocalServer stale;
    ASSERT_TRUE(stale.listen(name));
    stale.close();
  }
  CSingleInstance first(name);
  EXPECT_TRUE(first.Claim());
  CSingleInstance second(name);
  EXPECT_FALSE(second.Claim()) << "the new owner is found by the next start";
}

}  // namespace
