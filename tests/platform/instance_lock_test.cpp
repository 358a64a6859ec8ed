// The single-instance rule's ground: which folder holds the lock (only one the
// user alone can write to) and the lock itself (one holder, however starts race).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "platform/instance_folder.h"
#include "platform/instance_lock.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class InstanceFolderTest : public ::testing::Test {
 protected:
  std::string Make(const std::string& name, mode_t mode) {
    const std::string path = temp.Folder() + name;
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
    return path;
  }
  CAppDir::EnvLookup Env(std::map<std::string, std::string> values) {
    return [values](std::string_view name) -> std::optional<std::string> {
      const auto it = values.find(std::string(name));
      if (it == values.end()) return std::nullopt;
      return it->second;
    };
  }
  CTempDir temp;
  const std::string dataHome = temp.Folder() + "data";
  const std::string fallback = dataHome + "/OstrelApps/KarvoUnit/";
};

TEST_F(InstanceFolderTest, TheRuntimeFolderIsTakenOnlyWhenItIsTheUsersOwnWithMode0700) {
  struct Case {
    const char* what;
    mode_t mode;
    bool taken;
  };
  const Case cases[] = {
      {"private", 0700, true},
      {"readable by others", 0755, false},
      {"writable by the group", 0770, false},
      {"writable by all, sticky like /tmp", 01777, false},
  };
  for (const Case& c : cases) {
    const std::string runtime = Make(std::string("run-") + std::to_string(c.mode), c.mode);
    std::string why;
    const std::string chosen =
        ChooseInstanceFolder(Env({{"XDG_RUNTIME_DIR", runtime}, {"XDG_DATA_HOME", dataHome}}), getuid(), "K", why);
    EXPECT_EQ(chosen, c.taken ? runtime + "/" : fallback) << c.what;
    EXPECT_EQ(why, "") << c.what;
  }
  struct stat info {};
  ASSERT_EQ(::stat(fallback.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the data folder is made private";
}

TEST_F(InstanceFolderTest, NoSharedOrForeignFolderIsEverUsed) {
  const std::string runtime = Make("run", 0700);
  std::string why;
  // Another owner: the folders are not the user's when seen as another user id.
  EXPECT_EQ(ChooseInstanceFolder(Env({{"XDG_RUNTIME_DIR", runtime}, {"XDG_DATA_HOME", dataHome}}), getuid() + 1,
                                 "K", why),
            "");
  EXPECT_NE(why.find(runtime), std::string::npos) << why;
  EXPECT_NE(why.find(fallback), std::string::npos) << why;

  // A data folder others can write to.
  Make("data/OstrelApps/KarvoUnit", 0777);
  EXPECT_EQ(ChooseInstanceFolder(Env({{"XDG_DATA_HOME", dataHome}}), getuid(), "K", why), "");
  EXPECT_NE(why.find(fallback), std::string::npos) << why;

  // Nothing known at all; a relative runtime folder counts as none.
  EXPECT_EQ(ChooseInstanceFolder(Env({{"XDG_RUNTIME_DIR", "run"}}), getuid(), "K", why), "");
  EXPECT_FALSE(why.empty());
}

TEST_F(InstanceFolderTest, TheSocketPathMustFitASocketAddress) {
  const std::string runtime = Make("run", 0700);
  const std::size_t room = kMaxSocketPathBytes - (runtime.size() + 1) - std::string(".sock").size();
  EXPECT_EQ(InstanceFolderProblem(runtime, std::string(room, 'k'), getuid(), true), "");
  EXPECT_NE(InstanceFolderProblem(runtime, std::string(room + 1, 'k'), getuid(), true), "");
  EXPECT_NE(InstanceFolderProblem(runtime + "/missing", "K", getuid(), false), "");
  EXPECT_NE(InstanceFolderProblem(temp.Folder() + "file", "K", getuid(), false).size(), 0u);
}

TEST(InstanceLock, OneHolderAtATimeAndTheFileGoesWithTheLastHolder) {
  CTempDir temp;
  const std::string path = temp.Folder() + "K.lock";
  {
    CInstanceLock first;
    ASSERT_EQ(first.TryLock(path, getuid()), CInstanceLock::EResult::Held);
    CInstanceLock second;
    EXPECT_EQ(second.TryLock(path, getuid()), CInstanceLock::EResult::Busy);
    EXPECT_FALSE(second.IsHeld());
  }
  EXPECT_FALSE(fs::exists(path));
  // A lock file left by a crash is only a file: the next start takes it.
  fs::create_directories(temp.Folder());
  { std::ofstream(path) << "left"; }
  CInstanceLock next;
  EXPECT_EQ(next.TryLock(path, getuid()), CInstanceLock::EResult::Held);
}

TEST(InstanceLock, AFileThatIsNotAPlainFileOfTheUserIsRefused) {
  CTempDir temp;
  const std::string folder = temp.Folder() + "K.lock";
  fs::create_directory(folder);
  CInstanceLock lock;
  EXPECT_EQ(lock.TryLock(folder, getuid()), CInstanceLock::EResult::Failed);
  EXPECT_NE(lock.Problem().find(folder), std::string::npos);
  const std::string file = temp.Folder() + "other.lock";
  EXPECT_EQ(lock.TryLock(file, getuid() + 1), CInstanceLock::EResult::Failed) << "owned by someone else";
  fs::create_symlink(file, temp.Folder() + "link.lock");
  EXPECT_EQ(lock.TryLock(temp.Folder() + "link.lock", getuid()), CInstanceLock::EResult::Failed);
}

TEST(InstanceLock, StartsAndEndsRacingNeverMakeTwoHolders) {
  CTempDir temp;
  const std::string path = temp.Folder() + "K.lock";
  std::atomic<int> holders{0};
  std::atomic<int> most{0};
  std::atomic<int> taken{0};
  std::vector<std::thread> starts;
  for (int t = 0; t < 4; ++t) {
    starts.emplace_back([&] {
      for (int round = 0; round < 1000; ++round) {
        CInstanceLock lock;
        const CInstanceLock::EResult result = lock.TryLock(path, getuid());
        ASSERT_NE(result, CInstanceLock::EResult::Failed) << lock.Problem();
        if (result != CInstanceLock::EResult::Held) continue;
        ++taken;
        const int now = ++holders;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::yield();
        --holders;
        lock.Release();  // removes the file while others may hold it open
      }
    });
  }
  for (std::thread& start : starts) start.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_GT(taken.load(), 0);
}

}  // namespace
