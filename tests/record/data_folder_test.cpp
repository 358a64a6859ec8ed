/*
 * Tests CDataFolder's startup check and folder choice through a scripted dialog double and a fake
 * drive probe. The double logs every prompt with a kind prefix and hands out queued answers and
 * picks in order, so each ElementsAre check pins the exact order of messages and the script must
 * queue exactly the replies the flow will ask for. The flows covered are a setting that is good,
 * missing, empty or on a removable drive, and a default folder under the documents folder that is
 * stored, that cannot be made, or that is unknown.
 */
#include "record/data_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "record/record_folder.h"
#include "support/temp_dir.h"

namespace {

using ::testing::ElementsAre;

// Records what the flows show and answers from a script.
class CScriptedDialogs final : public IFolderDialogs {
 public:
  // Each message is logged as "info:" plus its text, so tests can compare the whole sequence.
  void ShowInfo(const std::string& text) override { shown.push_back("info:" + text); }
  // Each question consumes the next queued answer, front first.
  bool AskYesNo(const std::string& text) override {
    shown.push_back("ask:" + text);
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  // Logs the folder the picker opens at; a queued nullopt stands for the user cancelling the
  // picker.
  std::optional<std::string> PickFolder(const std::string& current) override {
    shown.push_back("pick:" + current);
    std::optional<std::string> picked = picks.front();
    picks.pop_front();
    return picked;
  }

  std::vector<std::string> shown;
  std::deque<bool> answers;
  std::deque<std::optional<std::string>> picks;
};

// Every folder is fixed except those named removable.
class CFakeDrives final : public IDriveProbe {
 public:
  // rfind with a start position of 0 is a starts-with test, so any path under a listed prefix
  // counts as removable.
  DriveType TypeOf(const std::string& path) const override {
    for (const std::string& prefix : removable)
      if (path.rfind(prefix, 0) == 0) return DriveType::Removable;
    return DriveType::Fixed;
  }
  std::vector<std::string> removable;
};

class DataFolderTest : public ::testing::Test {
 protected:
  std::string Documents() const { return m_documents.Folder(); }
  // The default record folder is the documents folder plus "ミルテカ/".
  std::string DefaultFolder() const { return Documents() + "ミルテカ/"; }

  CTempDir m_documents;
  CScriptedDialogs m_dialogs;
  CFakeDrives m_drives;
};

TEST_F(DataFolderTest, ExistingFolderOnAFixedDrivePassesSilently) {
  CDataFolder folder(m_dialogs, m_drives, Documents());
  const auto outcome = folder.StartupCheck(Documents());
  EXPECT_EQ(outcome.action, CDataFolder::StartupOutcome::Action::Keep);
  EXPECT_TRUE(m_dialogs.shown.empty());
}

// The stored folder no longer exists; the picker is cancelled and the user declines to choose, so
// the default folder is created, stored and announced without its trailing slash and with a space
// on each side.
TEST_F(DataFolderTest, VanishedFolderCancelledAndDeclinedFallsBackToTheDefault) {
  const std::string vanished = Documents() + "old/";
  m_dialogs.picks = {std::nullopt};
  m_dialogs.answers = {false};
  CDataFolder folder(m_dialogs, m_drives, Documents());
  const auto outcome = folder.StartupCheck(vanished);
  EXPECT_EQ(outcome.action, CDataFolder::StartupOutcome::Action::Store);
  EXPECT_EQ(outcome.folder, DefaultFolder());
  EXPECT_TRUE(std::filesystem::is_directory(DefaultFolder()));
  EXPECT_THAT(m_dialogs.shown,
              ElementsAre("info:「記録ファイル保存先」が見つかりません。\n\n「記録ファイル保存先」を設定してください。",
                          "pick:" + vanished, "ask:「記録ファイル保存先」を設定しますか？",
                          "info:保存先に「 " + Documents() + "ミルテカ 」を設定しました。"));
}

// An empty setting opens the picker at "" and stores the pick straight away, with no yes/no
// question.
TEST_F(DataFolderTest, EmptySettingAsksForAFolder) {
  const std::string chosen = Documents();
  m_dialogs.picks = {chosen};
  CDataFolder folder(m_dialogs, m_drives, Documents());
  const auto outcome = folder.StartupCheck("");
  EXPECT_EQ(outcome.action, CDataFolder::StartupOutcome::Action::Store);
  EXPECT_EQ(outcome.folder, chosen);
  EXPECT_THAT(m_dialogs.shown, ElementsAre("info:「記録ファイル保存先」を設定してください。", "pick:"));
}

// With no documents folder there is no default to fall back on, so after the cancel and the "no"
// the outcome is Exit and no closing message follows the question.
TEST_F(DataFolderTest, EmptySettingWithNoWayOutExitsWithoutFarewell) {
  m_dialogs.picks = {std::nullopt};
  m_dialogs.answers = {false};
  CDataFolder folder(m_dialogs, m_drives, "");  // documents folder unknown too
  const auto outcome = folder.StartupCheck("");
  EXPECT_EQ(outcome.action, CDataFolder::StartupOutcome::Action::Exit);
  EXPECT_THAT(m_dialogs.shown, ElementsAre("info:「記録ファイル保存先」を設定してください。", "pick:",
                                           "ask:「記録ファイル保存先」を設定しますか？"));
}

// Trace: the stick folder is reported invalid, the picker opens at it and returns it again, which
// is refused as a drive; a second picker at the same folder is cancelled, the user answers yes,
// and a third picker returns the fixed folder, which is stored.
TEST_F(DataFolderTest, FolderOnARemovableDriveIsRefusedUntilAFixedOneIsPicked) {
  CTempDir stick;
  m_drives.removable = {stick.Folder()};
  const std::string fixed = Documents();
  m_dialogs.picks = {stick.Folder(), std::nullopt, fixed};
  m_dialogs.answers = {true};
  CDataFolder folder(m_dialogs, m_drives, Documents());
  const auto outcome = folder.StartupCheck(stick.Folder());
  EXPECT_EQ(outcome.action, CDataFolder::StartupOutcome::Action::Store);
  EXPECT_EQ(outcome.folder, fixed);
  EXPECT_THAT(m_dialogs.shown,
              ElementsAre("info:無効な「記録ファイル保存先」が設定されています。\n\n「記録ファイル保存先」を設定してください。",
                          "pick:" + stick.Folder(), "info:保存先として無効なドライブです。",
                          "pick:" + stick.Folder(),  // opens again at the refused folder
                          "ask:「記録ファイル保存先」を設定しますか？", "pick:" + stick.Folder()));
}

// The default folder would sit inside a plain file, so it cannot be created, and the last message
// shown is the notice that the program ends.
TEST_F(DataFolderTest, DefaultFolderThatCannotBeMadeEndsTheProgram) {
  // The documents "folder" is a plain file: nothing can be created in it.
  const std::string notAFolder = Documents() + "plain";
  { std::ofstream(notAFolder) << "x"; }
  m_dialogs.picks = {std::nullopt};
  m_dialogs.answers = {false};
  CDataFolder folder(m_dialogs, m_drives, notAFolder + "/");
  const auto outcome = folder.StartupCheck(Documents() + "gone/");
  EXPECT_EQ(outcome.action, CDataFolder::StartupOutcome::Action::Exit);
  EXPECT_EQ(m_dialogs.shown.back(), "info:計測プログラムを終了します。");
}

// The picker returns the path without a trailing slash, and Folder() gives it back with one.
TEST_F(DataFolderTest, ChooseFolderAddsTheTrailingSlash) {
  m_dialogs.picks = {m_documents.Path().string()};
  CDataFolder folder(m_dialogs, m_drives, Documents());
  ASSERT_TRUE(folder.ChooseFolder(Documents()));
  EXPECT_EQ(folder.Folder(), Documents());
}

}  // namespace
