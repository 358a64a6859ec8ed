/*
 * Tests the record-folder helpers. NextFileNumber lists a folder for entries named by digits plus
 * ".vorlx" and returns the largest number plus one, RecordFilePath and RecordNumberText pad
 * numbers to three digits, and FolderExists checks a folder and can create its last component.
 * DefaultRecordFolder and the slash helpers are checked as well. Each test uses its own temporary
 * folder, so file numbers never leak between tests.
 */
#include "record/record_folder.h"

#include "platform/app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

void Touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

TEST(NextFileNumber, FollowsTheLargestAllDigitName) {
  CTempDir dir;
  EXPECT_EQ(NextFileNumber(dir.Folder()), 0);  // empty folder
  EXPECT_EQ(RecordFilePath(dir.Folder(), 0), dir.Folder() + "000.vorlx");

  for (const char* name : {"000.vorlx", "007.vorlx", "abc.vorlx", "12a.vorlx", "9.txt", "50.vorlx.bak"})
    Touch(dir.Path() / name);
  std::filesystem::create_directory(dir.Path() / "300.vorlx");  // folders do not count
  EXPECT_EQ(NextFileNumber(dir.Folder()), 8);
  EXPECT_EQ(RecordFilePath(dir.Folder(), 8), dir.Folder() + "008.vorlx");
  // The folder given without its trailing '/' is listed the same way.
  EXPECT_EQ(NextFileNumber(dir.Path().string()), 8);
}

// Padding stops at three digits: 999 is followed by 1000, and 7 is written as "007".
TEST(NextFileNumber, GoesOnPast999WithoutPadding) {
  CTempDir dir;
  Touch(dir.Path() / "999.vorlx");
  EXPECT_EQ(NextFileNumber(dir.Folder()), 1000);
  EXPECT_EQ(RecordNumberText(1000), "1000");
  Touch(dir.Path() / "1000.vorlx");
  EXPECT_EQ(NextFileNumber(dir.Folder()), 1001);
  EXPECT_EQ(RecordNumberText(7), "007");
}

// 041.VORLX counts despite its case, giving 42; 99999999999 and 2147483647 are both skipped
// because one more than either would not fit in an int.
TEST(NextFileNumber, CountsNamesInAnyCaseAndSkipsOverflowingOnes) {
  CTempDir dir;
  Touch(dir.Path() / "041.VORLX");           // the same file as 041.vorlx on a FAT stick
  Touch(dir.Path() / "99999999999.vorlx");   // no next number after it
  Touch(dir.Path() / "2147483647.vorlx");
  EXPECT_EQ(NextFileNumber(dir.Folder()), 42);
}

// An empty or relative folder gives -1, while a folder that does not exist yet gives 0, so its
// first record becomes 000.
TEST(NextFileNumber, RefusesRelativeFoldersAndListsTheRoot) {
  EXPECT_EQ(NextFileNumber(""), -1);
  EXPECT_EQ(NextFileNumber("records/"), -1);
  EXPECT_GE(NextFileNumber("/"), 0);
  CTempDir dir;
  EXPECT_EQ(NextFileNumber(dir.Folder() + "missing/"), 0);
}

// Empty and relative paths are refused even when creation is asked for; the root and the temporary
// folder pass with or without their trailing slash.
TEST(FolderExists, RulesForPathsAndCreation) {
  CTempDir dir;
  EXPECT_FALSE(FolderExists("", false));
  EXPECT_FALSE(FolderExists("relative/", true));
  EXPECT_TRUE(FolderExists("/", false));  // the bare root
  EXPECT_TRUE(FolderExists(dir.Folder(), false));
  EXPECT_TRUE(FolderExists(dir.Path().string(), false));

  const std::string child = dir.Folder() + "ミルテカ/";
  EXPECT_FALSE(FolderExists(child, false));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "ミルテカ"));
  EXPECT_TRUE(FolderExists(child, true));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "ミルテカ"));
  EXPECT_TRUE(FolderExists(child, true));  // already there

  // Only the last component is created.
  EXPECT_FALSE(FolderExists(dir.Folder() + "a/b/", true));
  // Because only the last component is created, the missing parent "a" stops the whole call and
  // nothing is made.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "a"));
  // A plain file is not a folder, and no folder replaces it.
  Touch(dir.Path() / "file");
  EXPECT_FALSE(FolderExists(dir.Folder() + "file/", true));
}

// The CAppDir overload takes its documents folder from XDG_DOCUMENTS_DIR over HOME, and an
// uninitialised CAppDir gives "". WithTrailingSlash collapses repeated slashes into one, while
// WithoutTrailingSlash turns "/" into "".
TEST(RecordFolderNames, DefaultFolderAndSlashes) {
  EXPECT_EQ(DefaultRecordFolder("/home/op/Documents/"), "/home/op/Documents/ミルテカ/");
  CAppDir dirs;
  dirs.Init(false, "", "", [](std::string_view name) -> std::optional<std::string> {
    if (name == "HOME") return std::string("/home/op");
    if (name == "XDG_DOCUMENTS_DIR") return std::string("/home/op/Dokumente");
    return std::nullopt;
  });
  EXPECT_EQ(DefaultRecordFolder(dirs), "/home/op/Dokumente/ミルテカ/");
  EXPECT_EQ(DefaultRecordFolder(CAppDir()), "");
  EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
  EXPECT_EQ(WithTrailingSlash("/a//"), "/a/");
  EXPECT_EQ(WithTrailingSlash("/"), "/");
  EXPECT_EQ(WithoutTrailingSlash("/a/"), "/a");
  EXPECT_EQ(WithoutTrailingSlash("/"), "");
}

}  // namespace
