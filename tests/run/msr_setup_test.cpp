// The measurement setup's decisions: the checks of OK in their order with
// their limits, the folder it opens with, its folder choice, and the exact
// folder comparison.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "platform/drives.h"
#include "record/folder_dialogs.h"
#include "run/msr_setup.h"
#include "support/temp_dir.h"

namespace {

// Builds a string from n copies of s; if n is zero or less, it returns an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// tm_year is an offset from 1900 and tm_mon counts from zero, so the header checks expect tm_year
// plus 1900 and tm_mon plus one.
std::tm Today() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 13;
  return t;
}

// One row of the table: the four raw field texts, whether the setup starts with an existing
// folder, and the expected message, where null means Accept should succeed.
struct SAcceptCase {
  const char* name;
  std::string job, hole, op, diameter;
  bool withFolder;
  const char* message;  // nullptr: accepted
};

class MsrSetupAcceptTest : public ::testing::TestWithParam<SAcceptCase> {
 protected:
  CTempDir dir;
};

// Accept returns an empty string on success, and the header is checked only then. m_hour is preset
// to 7 to show that Accept writes the date but leaves the hour alone.
TEST_P(MsrSetupAcceptTest, ChecksInOrder) {
  const SAcceptCase& c = GetParam();
  CVorlHeader header;
  header.m_hour = 7;
  CMsrSetup setup(header, c.withFolder ? dir.Folder() : std::string());
  const std::string message = setup.Accept(c.job, c.hole, c.op, c.diameter, Today());
  EXPECT_EQ(message, c.message != nullptr ? c.message : "");
  if (c.message != nullptr) return;
  const CVorlHeader& h = setup.Header();
  EXPECT_EQ(h.m_jobName.Utf8(), c.job);
  EXPECT_EQ(h.m_holeNumber.Utf8(), c.hole);
  EXPECT_EQ(h.m_operatorName.Utf8(), c.op);
  // The expected value goes through ParseDiameter, so the test compares against the same
  // conversion Accept uses.
  EXPECT_DOUBLE_EQ(h.m_holeDiameterMm, CMsrSetup::ParseDiameter(c.diameter));
  EXPECT_EQ(h.m_year, 2026);
  EXPECT_EQ(h.m_month, 12);
  EXPECT_EQ(h.m_day, 13);
  EXPECT_EQ(h.m_hour, 7);  // time left for the run to set
}

// Each copy is two bytes in CP932, so 48 copies give 96 bytes and 49 copies give 98, bracketing
// the job length limit.
const std::string kKanji = "測";  // two bytes in CP932

// The rows pin the limits in code-page bytes: a job of 96 bytes passes and 97 fails, a hole of 32
// passes and 33 fails, an operator of 10 passes and 11 fails. The diameter passes from 35 to 10000
// inclusive and fails when empty, non-numeric or too large. JobFirstThenFolder fails the job,
// diameter and folder checks at once, yet expects only the job message, so the job is checked
// first.
INSTANTIATE_TEST_SUITE_P(
    Fields, MsrSetupAcceptTest,
    ::testing::Values(
        SAcceptCase{"Plain", "Road 12", "B-3", "Sato", "66", true, nullptr},
        SAcceptCase{"Job96Bytes", Repeat(kKanji, 48), "", "", "40", true, nullptr},
        SAcceptCase{"Job98Bytes", Repeat(kKanji, 49), "", "", "40", true, CMsrSetup::kMsgJobTooLong},
        SAcceptCase{"Hole32", "", Repeat("h", 32), "", "40", true, nullptr},
        SAcceptCase{"Hole33", "", Repeat("h", 33), "", "40", true, CMsrSetup::kMsgHoleTooLong},
        SAcceptCase{"Operator10", "", "", Repeat(kKanji, 5), "40", true, nullptr},
        SAcceptCase{"Operator11", "", "", Repeat("o", 11), "40", true, CMsrSetup::kMsgOperatorTooLong},
        SAcceptCase{"Diameter34", "", "", "", "34", true, CMsrSetup::kMsgDiameter},
        SAcceptCase{"Diameter35", "", "", "", "35", true, nullptr},
        SAcceptCase{"Diameter10000", "", "", "", "10000", true, nullptr},
        SAcceptCase{"Diameter10001", "", "", "", "10001", true, CMsrSetup::kMsgDiameter},
        SAcceptCase{"DiameterEmpty", "", "", "", "", true, CMsrSetup::kMsgDiameter},
        SAcceptCase{"DiameterNotANumber", "", "", "", "4O", true, CMsrSetup::kMsgDiameter},
        SAcceptCase{"DiameterHuge", "", "", "", "99999999999999999999", true, CMsrSetup::kMsgDiameter},
        SAcceptCase{"NoFolder", "", "", "", "40", false, CMsrSetup::kMsgNoFolder},
        SAcceptCase{"JobFirstThenFolder", Repeat("j", 97), "", "", "", false, CMsrSetup::kMsgJobTooLong},
        SAcceptCase{"NotInCodePage", "\xF0\x9F\x98\x80", "", "", "40", true, CMsrSetup::kMsgJobChars}),
    [](const auto& info) { return std::string(info.param.name); });

// Like CScripted, but it also records the starting folder passed to each picker call, so a test
// can see where a repeated pick reopens.
class CScriptedDialogs final : public IFolderDialogs {
 public:
  void ShowInfo(const std::string& text) override { infos.push_back(text); }
  bool AskYesNo(const std::string&) override { return false; }
  std::optional<std::string> PickFolder(const std::string& current) override {
    starts.push_back(current);
    if (picks.empty()) return std::nullopt;
    auto next = picks.front();
    picks.pop_front();
    return next;
  }
  std::deque<std::optional<std::string>> picks;
  std::vector<std::string> starts, infos;
};

class CPrefixDrives final : public IDriveProbe {
 public:
  // Paths beginning with "/media/" count as removable and every other path counts as fixed.
  DriveType TypeOf(const std::string& path) const override {
    return path.starts_with("/media/") ? DriveType::Removable : DriveType::Fixed;
  }
};

TEST(MsrSetupFolderTest, AFolderThatNoLongerExistsOpensEmptyAndOkIsRefusedUntilOneIsChosen) {
  CTempDir dir;
  // The folder no longer exists, so the setup opens with an empty folder and Accept refuses with
  // the no-folder message.
  CMsrSetup setup(CVorlHeader(), dir.Folder() + "gone/");
  EXPECT_EQ(setup.Folder(), "");
  EXPECT_EQ(setup.Accept("", "", "", "40", Today()), CMsrSetup::kMsgNoFolder);
  CScriptedDialogs dialogs;
  dialogs.picks = {std::string("/media/stick"), dir.Folder()};
  CPrefixDrives drives;
  ASSERT_TRUE(setup.ChooseFolder(dialogs, drives));
  EXPECT_EQ(dialogs.infos, std::vector<std::string>{CMsrSetup::kMsgInvalidDrive});
  // The removable pick is refused with kMsgInvalidDrive. The picker then reopens at the refused
  // path, and the second answer is kept.
  EXPECT_EQ(dialogs.starts, (std::vector<std::string>{"", "/media/stick"}));
  EXPECT_EQ(setup.Folder(), dir.Folder());
  // The label is a leading space followed by the folder's path form.
  EXPECT_EQ(setup.FolderLabel(), " " + dir.Path().string());
  EXPECT_EQ(setup.Accept("", "", "", "40", Today()), "");
}

TEST(MsrSetupFolderTest, CancellingThePickerKeepsTheFolder) {
  CTempDir dir;
  CMsrSetup setup(CVorlHeader(), dir.Folder());
  CScriptedDialogs dialogs;
  CPrefixDrives drives;
  // An empty pick queue means the picker was cancelled: ChooseFolder returns false, the folder
  // stays, and comparing it with itself reports no change.
  EXPECT_FALSE(setup.ChooseFolder(dialogs, drives));
  EXPECT_EQ(setup.Folder(), dir.Folder());
  EXPECT_FALSE(setup.FolderChanged(dir.Folder()));
}

// Two folders differ only in letter case. FolderChanged compares exactly, so "Runs/" counts as
// changed. The pick "runs" has no trailing slash but still matches "runs/".
TEST(MsrSetupFolderTest, AFolderNameInOtherLetterCaseIsAnotherFolder) {
  CTempDir dir;
  std::filesystem::create_directory(dir.Path() / "Runs");
  std::filesystem::create_directory(dir.Path() / "runs");
  CMsrSetup setup(CVorlHeader(), dir.Folder() + "Runs/");
  CScriptedDialogs dialogs;
  dialogs.picks = {dir.Folder() + "runs"};
  CPrefixDrives drives;
  ASSERT_TRUE(setup.ChooseFolder(dialogs, drives));
  EXPECT_TRUE(setup.FolderChanged(dir.Folder() + "Runs/"));
  EXPECT_FALSE(setup.FolderChanged(dir.Folder() + "runs/"));
}

TEST(MsrSetupFolderTest, OpeningShowsTheHeaderTextsAndTheDiameterAsAWholeNumber) {
  CVorlHeader header;
  ASSERT_TRUE(header.m_jobName.SetUtf8("業務A"));
  ASSERT_TRUE(header.m_operatorName.SetUtf8("佐藤"));
  header.m_holeDiameterMm = 66.9;
  CMsrSetup setup(header, "");
  EXPECT_EQ(setup.JobName(), "業務A");
  EXPECT_EQ(setup.OperatorName(), "佐藤");
  // A stored diameter of 66.9 shows as 66, so the fraction is dropped rather than rounded.
  EXPECT_EQ(setup.HoleDiameter(), 66);
}

}  // namespace
