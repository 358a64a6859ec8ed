/*
 * Tests CSingleInstance, which lets one program hold a name in a folder through the files "K.lock"
 * and "K.sock", and makes any later start wake that owner and step aside. Each test builds
 * instances through the fixture's Start, calls Claim, and then reads the EClaim result, the
 * Problem text and the WakeRequested signal. The setups cover files left by a crash, a stranger's
 * listener, a lock holder that stays silent, a folder with the wrong mode or missing, a directory
 * where the lock should be, and three threads racing to start.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <latch>
#include <memory>

#include "platform/instance_lock.h"
#include "support/temp_dir.h"

namespace {

using EClaim = CSingleInstance::EClaim;

// A fresh UUID for each call, so each race round uses its own lock and socket names in the shared
// folder.
QString UniqueName() { return "karvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A socket file as a program that died leaves it: bound, never removed.
void LeaveDeadSocket(const QString& path) {
  // Binding creates the socket file. Closing without unlinking leaves a file that nobody listens
  // on.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = path.toLocal8Bit();
  // address{} zeroed sun_path, so the bytes after the copied path supply its terminating zero.
  std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Each instance gets the name K and the fixture's folder. The tests build paths as folder +
  // "K.lock", which assumes Folder() ends in a separator.
  std::unique_ptr<CSingleInstance> Start() {
    auto instance = std::make_unique<CSingleInstance>(name, folder);
    // One second to wait for an answer. The test of a silent owner lowers this to 200 ms because
    // it sits through the whole wait.
    instance->SetAnswerWaitMs(1000);
    return instance;
  }
  CTempDir temp;
  // Relies on temp being declared first, since members are initialised in declaration order.
  const QString folder = QString::fromStdString(temp.Folder());
  const QString name = QStringLiteral("K");
};

TEST_F(SingleInstanceTest, SecondStartWakesTheFirstAndGivesWaySilently) {
  auto first = Start();
  ASSERT_EQ(first->Claim(), EClaim::Claimed);
  // The spy is attached after the first claim, so it counts only wake-ups caused by later starts.
  QSignalSpy woken(first.get(), &CSingleInstance::WakeRequested);
  auto second = Start();
  EXPECT_EQ(second->Claim(), EClaim::WokeOther);
  EXPECT_TRUE(second->Problem().isEmpty());
  // The count is read right after the second Claim returns, with no event loop run here, so the
  // wake must already have been delivered by then.
  EXPECT_EQ(woken.count(), 1) << "answered only after it was woken";
  // The lock and the socket live in the given folder, nowhere else.
  EXPECT_TRUE(std::filesystem::exists((folder + "K.lock").toStdString()));
  EXPECT_TRUE(std::filesystem::exists((folder + "K.sock").toStdString()));
  // Destroying the owner removes both of its files.
  first.reset();
  EXPECT_FALSE(std::filesystem::exists((folder + "K.lock").toStdString()));
  EXPECT_FALSE(std::filesystem::exists((folder + "K.sock").toStdString()));
}

TEST_F(SingleInstanceTest, WhatACrashLeavesBehindIsTakenOver) {
  // Lock file and bound socket file of a program that died (its flock went with it).
  { std::ofstream((folder + "K.lock").toStdString()) << ""; }
  // Claim must treat this unlocked lock file and unheard socket file as free to take.
  LeaveDeadSocket(folder + "K.sock");
  auto first = Start();
  ASSERT_EQ(first->Claim(), EClaim::Claimed);
  QSignalSpy woken(first.get(), &CSingleInstance::WakeRequested);
  // The second instance is a temporary, destroyed at the end of this statement.
  EXPECT_EQ(Start()->Claim(), EClaim::WokeOther) << "the new owner is found by the next start";
  EXPECT_EQ(woken.count(), 1);
}

TEST_F(SingleInstanceTest, AListenerThatHoldsNoLockCannotBlockOrDisarmTheRule) {
  // Someone else's listener on the socket's name: it neither stops the start
  // nor gets the next start's wake-up.
  QLocalServer stranger;
  // The stranger binds the socket path first. The wake still reaches the first instance and not
  // the stranger, so the owner ends up listening at that path.
  ASSERT_TRUE(stranger.listen(folder + "K.sock"));
  auto first = Start();
  ASSERT_EQ(first->Claim(), EClaim::Claimed);
  QSignalSpy woken(first.get(), &CSingleInstance::WakeRequested);
  EXPECT_EQ(Start()->Claim(), EClaim::WokeOther);
  EXPECT_EQ(woken.count(), 1);
  EXPECT_FALSE(stranger.hasPendingConnections());
}

TEST_F(SingleInstanceTest, ARunningInstanceThatDoesNotAnswerIsNeverDisplaced) {
  // A live program (it holds the lock) that is too busy to answer: its socket
  // accepts connections, nothing reads them.
  CInstanceLock busy;
  // The lock is held by this test process under its own uid, so Claim sees a live owner.
  ASSERT_EQ(busy.TryLock((folder + "K.lock").toStdString(), getuid()), CInstanceLock::EResult::Held);
  QLocalServer silent;
  ASSERT_TRUE(silent.listen(folder + "K.sock"));
  auto start = Start();
  start->SetAnswerWaitMs(200);
  EXPECT_EQ(start->Claim(), EClaim::OtherNotAnswering);
  EXPECT_TRUE(start->Problem().contains(folder + "K.sock")) << start->Problem().toStdString();
  // The lock is still held after the refused claim.
  EXPECT_TRUE(busy.IsHeld());
  QLocalSocket again;
  again.connectToServer(folder + "K.sock");
  EXPECT_TRUE(again.waitForConnected(1000)) << "its socket is left alone";

  // Holding the lock with no socket yet (a program still starting) is the same.
  silent.close();
  auto next = Start();
  next->SetAnswerWaitMs(200);
  EXPECT_EQ(next->Claim(), EClaim::OtherNotAnswering);
}

TEST_F(SingleInstanceTest, AFolderOthersCanWriteToOrThatIsNotThereStopsTheStartWithAReason) {
  // Mode 0777 lets group and others write to the folder. Claim refuses before it creates the lock
  // file, as the check below shows.
  ASSERT_EQ(::chmod(temp.Folder().c_str(), 0777), 0);
  auto shared = Start();
  EXPECT_EQ(shared->Claim(), EClaim::CannotRun);
  EXPECT_TRUE(shared->Problem().contains(folder)) << shared->Problem().toStdString();
  EXPECT_FALSE(std::filesystem::exists((folder + "K.lock").toStdString()));

  // This instance is built directly rather than through Start, so it keeps the default answer
  // wait.
  CSingleInstance missing(name, folder + "missing");
  EXPECT_EQ(missing.Claim(), EClaim::CannotRun);
  EXPECT_FALSE(missing.Problem().isEmpty());
}

TEST_F(SingleInstanceTest, ALockFileThatIsNotOursStopsTheStartWithAReason) {
  // A directory stands at the lock file's path.
  std::filesystem::create_directory((folder + "K.lock").toStdString());
  auto start = Start();
  EXPECT_EQ(start->Claim(), EClaim::CannotRun);
  EXPECT_TRUE(start->Problem().contains("K.lock")) << start->Problem().toStdString();
}

// Each start in its own thread with its own event loop, as separate programs.
class CStartThread final : public QThread {
 public:
  CStartThread(QString name, QString folder, std::latch& go) : m_name(std::move(name)), m_folder(std::move(folder)), m_go(go) {}
  // -1 until Claim returns. It is atomic because the test thread polls it while this thread writes
  // it.
  std::atomic<int> result{-1};

 protected:
  void run() override {
    CSingleInstance instance(m_name, m_folder);
    instance.SetAnswerWaitMs(3000);
    // All three threads hold here until each has built its instance, then they call Claim
    // together.
    m_go.arrive_and_wait();
    result = static_cast<int>(instance.Claim());
    exec();  // the winner keeps answering until the test ends
  }

 private:
  QString m_name;
  QString m_folder;
  std::latch& m_go;
};

TEST_F(SingleInstanceTest, SimultaneousStartsEndWithExactlyOneProgram) {
  for (int round = 0; round < 10; ++round) {
    const QString roundName = UniqueName();
    // Counted down by the three starting threads only. The test thread never arrives.
    std::latch go(3);
    CStartThread a(roundName, folder, go);
    CStartThread b(roundName, folder, go);
    CStartThread c(roundName, folder, go);
    a.start();
    b.start();
    c.start();
    QDeadlineTimer deadline(10000);
    while ((a.result < 0 || b.result < 0 || c.result < 0) && !deadline.hasExpired()) QThread::msleep(5);
    // quit ends exec in each thread. The instance lives on run's stack, so it is destroyed in its
    // own thread before wait returns.
    for (CStartThread* t : {&a, &b, &c}) {
      t->quit();
      t->wait();
    }
    const int results[] = {a.result, b.result, c.result};
    // Exactly one winner and two starts that woke it, in every round.
    EXPECT_EQ(std::count(std::begin(results), std::end(results), static_cast<int>(EClaim::Claimed)), 1) << round;
    EXPECT_EQ(std::count(std::begin(results), std::end(results), static_cast<int>(EClaim::WokeOther)), 2) << round;
  }
}

}  // namespace
