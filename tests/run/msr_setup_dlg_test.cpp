// The measurement setup dialog as the operator uses it: keys and buttons on
// the real widgets (offscreen), messages through scripted dialogues.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>

#include "platform/drives.h"
#include "record/folder_dialogs.h"
#include "run/msr_setup_dlg.h"
#include "support/temp_dir.h"

namespace {

// Records every message it is shown, answers no to every yes/no question, and hands out queued
// folder answers front first; once the queue is empty the picker behaves as cancelled.
class CScripted final : public IFolderDialogs {
 public:
  void ShowInfo(const std::string& text) override { infos.push_back(text); }
  bool AskYesNo(const std::string&) override { return false; }
  std::optional<std::string> PickFolder(const std::string&) override {
    // Counted before the empty check, so a test can see that the dialog asked for a folder even
    // when the pick was cancelled.
    ++picks;
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> infos;
  std::deque<std::optional<std::string>> answers;
  int picks = 0;
};

// Reports every path as a fixed drive, so no folder picked in these tests is treated as removable.
class CFixedDrives final : public IDriveProbe {
 public:
  DriveType TypeOf(const std::string&) const override { return DriveType::Fixed; }
};

class MsrSetupDlgTest : public ::testing::Test {
 protected:
  // Finds a control by object name, for example "1006". It returns null when no child has that
  // name, so a renamed control makes the test dereference null.
  template <typename T>
  T* Child(QWidget& dialog, const char* id) {
    return dialog.findChild<T*>(QString::fromLatin1(id));
  }
  CTempDir dir;
  CScripted dialogs;
  CFixedDrives drives;
};

TEST_F(MsrSetupDlgTest, F8RefusesAnEmptyDiameterThenAcceptsTheTypedFields) {
  CVorlHeader header;
  CMsrSetup setup(header, dir.Folder());
  CMsrSetupDlg dialog(nullptr, setup, dialogs, drives, false, {});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("計測設定"));
  // With false as the fifth constructor argument, button 1011 starts disabled. The folder test
  // passes true and expects it enabled.
  EXPECT_FALSE(Child<QPushButton>(dialog, "1011")->isEnabled());
  // The folder label's tooltip ends with the temporary folder's own name, which shows the dialog
  // opened on the folder handed to CMsrSetup.
  EXPECT_TRUE(Child<QLabel>(dialog, "1044")->toolTip().endsWith(QString::fromStdString(dir.Path().filename().string())));

  auto* job = Child<QLineEdit>(dialog, "1006");
  auto* diameter = Child<QLineEdit>(dialog, "1008");
  // F6 should move focus into the job field. The text is typed into whatever widget has focus and
  // then read back from the job field, so a wrong focus target fails the check.
  QTest::keyClick(&dialog, Qt::Key_F6);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Road"));
  EXPECT_EQ(job->text(), QStringLiteral("Road"));
  // With the diameter empty, F8 must show only the diameter message and leave the dialog open
  // instead of accepting.
  diameter->clear();
  QTest::keyClick(&dialog, Qt::Key_F8);
  EXPECT_EQ(dialogs.infos, std::vector<std::string>{CMsrSetup::kMsgDiameter});
  EXPECT_TRUE(dialog.isVisible());
  diameter->setFocus();
  QTest::keyClicks(diameter, QStringLiteral("66"));
  QTest::keyClick(&dialog, Qt::Key_F8);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(setup.Header().m_jobName.Utf8(), "Road");
  EXPECT_DOUBLE_EQ(setup.Header().m_holeDiameterMm, 66.0);
}

TEST_F(MsrSetupDlgTest, F3ChoosesTheFolderAndEscCancels) {
  CMsrSetup setup(CVorlHeader(), "");
  CMsrSetupDlg dialog(nullptr, setup, dialogs, drives, true, [] {});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(Child<QPushButton>(dialog, "1011")->isEnabled());
  // Only one answer is queued; a second pick in this test would get nullopt, which counts as a
  // cancel.
  dialogs.answers = {dir.Folder()};
  QTest::keyClick(&dialog, Qt::Key_F3);
  EXPECT_EQ(dialogs.picks, 1);
  EXPECT_EQ(setup.Folder(), dir.Folder());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(MsrSetupDlgTest, ClosingGivesTheActivationBackToTheFrame) {
  QWidget frame;
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  CMsrSetup setup(CVorlHeader(), dir.Folder());
  // Run blocks in its own modal loop, so this zero-delay timer fires only once that loop is
  // running. It then presses Escape on the active modal widget, which makes Run return false.
  QTimer::singleShot(0, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_FALSE(CMsrSetupDlg::Run(&frame, setup, dialogs, drives, false, {}));
  // After the modal dialog closes, the frame must become the active window again.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
}

}  // namespace
