/*
 * Checks that CPendingFile, and the JPEG writer built on it, make a target name appear only at
 * Commit. Content goes to an unnamed file where the file system allows one, and otherwise to a
 * hidden partial file whose name starts with a dot and the target's name. Forked children are
 * killed with SIGKILL in the middle of a write, so no destructor runs, and the folder is listed to
 * see what was left. Both modes are run where the code allows, and the existing file at the target
 * survives anything short of a successful Commit.
 */
#include "imaging/pending_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/dib_bmp_file_jpeg.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Sorted so comparisons do not depend on directory order.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

// A process id that surely does not run any more.
pid_t DeadPid() {
  // The child exits at once and waitpid reaps it, so its id names no running process until the
  // system reuses it.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Decides whether the unnamed-file test can run at all in this folder.
bool UnnamedFilesWork(const fs::path& folder) {
  CPendingFile probe;
  std::string reason;
  return probe.Open((folder / "probe").string(), &reason) && probe.Unnamed();
}

// A JPEG export killed half-way (SIGKILL: no clean-up runs). Returns the folder's entries
// while the child was stopped in the middle of its rows, and leaves the child dead.
std::vector<std::string> KillMidWrite(const fs::path& folder, bool named) {
  // The parent lists the folder only after the child reports, through the pipe, that its rows are
  // written.
  int ready[2];
  if (pipe(ready) != 0) return {"pipe failed"};
  const pid_t pid = fork();
  if (pid == 0) {
    RDIBmpFileJpeg jpeg;
    jpeg.SetNamedTemporary(named);
    std::vector<uint8_t> rows(64 * 3 * 32, 0x80);
    // 4096 rows are declared but only 32 are written, so the file is left in the middle of its
    // data.
    if (!jpeg.Begin(64, 4096, (folder / "run.jpg").c_str()) || !jpeg.WriteRows(rows.data(), 64 * 3, 32)) _exit(1);
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // pause keeps the child alive with the file still open until the SIGKILL arrives.
    pause();
    _exit(0);
  }
  // The parent closes its write end, so read returns 0 and started is false if the child exits
  // without writing.
  close(ready[1]);
  char c = 0;
  const bool started = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  std::vector<std::string> during = started ? Entries(folder) : std::vector<std::string>{"child failed"};
  // SIGKILL skips destructors and exit handlers, so whatever the child had on disk stays.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return during;
}

class PendingFileTest : public ::testing::Test {
 protected:
  CTempDir dir;
  std::string PathOf(const std::string& name) const { return (dir.Path() / name).string(); }
};

TEST_F(PendingFileTest, AKilledExportLeavesNoFileWhereUnnamedFilesWork) {
  if (!UnnamedFilesWork(dir.Path())) GTEST_SKIP() << "the test folder's file system makes no unnamed files";
  Touch(dir.Path() / "run.vorlx");
  // Neither during the write nor after the kill does any entry appear beside the file that was
  // already there.
  EXPECT_EQ(KillMidWrite(dir.Path(), false), std::vector<std::string>{"run.vorlx"});
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"run.vorlx"});
}

// Without unnamed files the killed write leaves its hidden partial file; the next write of the
// same name removes it, and nothing else: not a partial file of a running process, not one of
// another name, not a file that only looks similar.
TEST_F(PendingFileTest, StalePartialFilesGoAtTheNextWriteOfTheSameName) {
  Touch(dir.Path() / "run.vorlx");
  const std::vector<std::string> during = KillMidWrite(dir.Path(), true);
  ASSERT_EQ(during.size(), 2u);
  // In named mode exactly one extra entry exists during the write: the partial file.
  const std::string stale = during[0] == "run.vorlx" ? during[1] : during[0];
  EXPECT_EQ(stale.rfind(".run.jpg.", 0), 0u) << stale;

  // The partial name of run.jpg under the parent's id belongs to a live process. The name for
  // other.jpg has a dead id but a different target. The last three names only resemble partial
  // names.
  const std::string running = fs::path(CPendingFile::PartialName(PathOf("run.jpg"), getppid(), 7)).filename();
  const std::string otherName = fs::path(CPendingFile::PartialName(PathOf("other.jpg"), DeadPid(), 1)).filename();
  const std::vector<std::string> keep = {running, otherName, ".run.jpg.12x.3.part", ".run.jpg.part", "run.jpg.1.2.part"};
  for (const std::string& name : keep) Touch(dir.Path() / name);

  // The first write removes the stale file left by the killed child. The second write finds the
  // same set of files, so neither mode removes anything in keep.
  for (const bool named : {true, false}) {
    RDIBmpFileJpeg jpeg;
    jpeg.SetNamedTemporary(named);
    std::vector<uint8_t> rows(8 * 3 * 8, 0x20);
    ASSERT_TRUE(jpeg.Begin(8, 8, PathOf("run.jpg").c_str()));
    ASSERT_TRUE(jpeg.WriteRows(rows.data(), 8 * 3, 8));
    ASSERT_TRUE(jpeg.Finish()) << jpeg.LastErrorText();
    std::vector<std::string> expected = keep;
    expected.push_back("run.jpg");
    expected.push_back("run.vorlx");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir.Path()), expected) << (named ? "named" : "auto");
  }
}

TEST_F(PendingFileTest, NothingIsVisibleUntilCommitAndCommitReplacesAnExistingFile) {
  for (const auto mode : {CPendingFile::EMode::kAuto, CPendingFile::EMode::kNamedOnly}) {
    Touch(dir.Path() / "a.txt", "old");
    {
      CPendingFile file;
      std::string reason;
      ASSERT_TRUE(file.Open(PathOf("a.txt"), &reason, mode)) << reason;
      std::fputs("new", file.Stream());
      ASSERT_TRUE(file.Complete(&reason)) << reason;
      // Complete alone publishes nothing: the old content is still in place.
      EXPECT_EQ(Text(dir.Path() / "a.txt"), "old");
    }  // dropped without Commit
    // Dropping the file without Commit leaves no partial file behind.
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(Text(dir.Path() / "a.txt"), "old");

    // a.txt tests replacing an existing file and b.txt tests creating a new one.
    for (const std::string name : {"a.txt", "b.txt"}) {
      CPendingFile file;
      std::string reason;
      ASSERT_TRUE(file.Open(PathOf(name), &reason, mode)) << reason;
      std::fputs("new", file.Stream());
      ASSERT_TRUE(file.Complete(&reason)) << reason;
      ASSERT_TRUE(file.Commit(&reason)) << reason;
      EXPECT_EQ(Text(dir.Path() / name), "new");
    }
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
    // Both files are removed so the next mode starts from the same folder.
    fs::remove(dir.Path() / "a.txt");
    fs::remove(dir.Path() / "b.txt");
  }
}

TEST_F(PendingFileTest, CommitOntoAFolderFailsAndLeavesNothing) {
  fs::create_directory(dir.Path() / "sub");
  for (const auto mode : {CPendingFile::EMode::kAuto, CPendingFile::EMode::kNamedOnly}) {
    CPendingFile file;
    std::string reason;
    // Opening for a folder's path succeeds. The failure shows only when Commit tries to put the
    // file there.
    ASSERT_TRUE(file.Open(PathOf("sub"), &reason, mode)) << reason;
    ASSERT_TRUE(file.Complete(&reason));
    EXPECT_FALSE(file.Commit(&reason));
    EXPECT_FALSE(reason.empty());
    // The failed Commit leaves no partial file, and the folder itself is untouched.
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"sub"});
  }
}

}  // namespace
