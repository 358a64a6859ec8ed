// The record viewer's hole report as a person makes it: the tool bar's button or Ctrl+R, the save
// dialog proposing NNN.pdf beside the record file (answered by the test), the report written on a
// worker thread with its progress in the status bar, and a failure that says so and leaves no PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "support/temp_dir.h"
#include "viewer/record_page.h"
#include "viewer/record_viewer_window.h"
#include "viewer_runs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kReportTimeoutMs = 60000;  // a bound, not a wait: the spy returns at the signal

class RecordViewerReportTest : public testing::Test {
 protected:
  // The save chooser is replaced so no dialog opens: it records the proposed path and filter,
  // counts calls in asked and returns answer, an empty answer acting as a cancelled dialog.
  void SetUp() override {
    SViewerRun run;
    run.lines = 1200;
    run.job = "JOB42A";
    run.hole = "BH-3";
    recordPath = (dir.Path() / "012.vorlx").string();
    ASSERT_TRUE(WriteViewerRun(recordPath, run));
    window.SetSaveChooser([this](QWidget*, const QString&, const QString& proposed, const QString& filter) {
      proposedPath = proposed;
      proposedFilter = filter;
      ++asked;
      return answer;
    });
    window.resize(1280, 860);
    window.show();
    // The window has to be active for the key press in the Ctrl+R test to reach its shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.OpenFiles({QString::fromStdString(recordPath)});
    ASSERT_NE(window.CurrentPage(), nullptr);
  }
  // The action is found by object name, so every test here depends on that name.
  QAction* ReportAction() { return window.findChild<QAction*>(QStringLiteral("reportAction")); }
  // Waits for the report to end and gives its error text.
  QString Finished(QSignalSpy& spy) {
    // Count is checked first because the signal may already have been emitted before the spy
    // waits; its first argument is the error text, empty on success.
    EXPECT_TRUE(spy.count() > 0 || spy.wait(kReportTimeoutMs)) << "the report never finished";
    return spy.isEmpty() ? QStringLiteral("(not finished)") : spy.takeFirst().at(0).toString();
  }
  static std::string PdfText(const std::string& pdf) {
    QProcess tool;
    // The output argument - sends the text to stdout; an empty result after a failed or timed-out
    // run makes the content checks fail visibly.
    tool.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput().toStdString();
  }

  CTempDir dir;
  CRecordViewerWindow window;
  std::string recordPath;
  QString answer, proposedPath, proposedFilter;
  int asked = 0;
};

TEST_F(RecordViewerReportTest, TheButtonWritesTheReportOfTheShownFileWithItsProgress) {
  QAction* action = ReportAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
  auto* bar = window.findChild<QToolBar*>(QStringLiteral("viewerTools"));
  ASSERT_NE(bar, nullptr);
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());

  const std::string pdf = (dir.Path() / "out" / "hole 12.pdf").string();
  fs::create_directories(dir.Path() / "out");
  answer = QString::fromStdString(pdf);
  // Both spies are set before the click; the bar's values must climb to 100 in at least three
  // steps.
  QSignalSpy finished(&window, &CRecordViewerWindow::ReportFinished);
  QSignalSpy progress(window.ReportProgress(), &QProgressBar::valueChanged);
  QTest::mouseClick(button, Qt::LeftButton);
  // The chooser is called within the click itself, and the report is already running once the
  // click returns.
  EXPECT_EQ(asked, 1);
  // The proposal is the record's stem with .pdf in the record's folder: 012.vorlx gives 012.pdf.
  EXPECT_EQ(proposedPath.toStdString(), (dir.Path() / "012.pdf").string()) << "NNN.pdf beside the record file";
  EXPECT_TRUE(proposedFilter.contains(QStringLiteral("*.pdf")));
  EXPECT_TRUE(window.ReportRunning());
  EXPECT_TRUE(window.ReportProgress()->isVisible());
  EXPECT_FALSE(window.ReportStatus().isEmpty());

  // An empty error text means success; the status must then name the written path and the bar be
  // hidden.
  ASSERT_EQ(Finished(finished), QString());
  EXPECT_FALSE(window.ReportRunning());
  EXPECT_FALSE(window.ReportProgress()->isVisible());
  EXPECT_TRUE(window.ReportStatus().contains(QString::fromStdString(pdf))) << window.ReportStatus().toStdString();
  ASSERT_FALSE(progress.isEmpty()) << "the bar never moved";
  EXPECT_EQ(progress.last().at(0).toInt(), 100);
  EXPECT_GE(progress.count(), 3) << "steps between start and end";
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("JOB42A"), std::string::npos) << text;
  EXPECT_NE(text.find("BH-3"), std::string::npos) << text;
  // The answered path, not the proposed one, is where the PDF must appear.
  EXPECT_FALSE(fs::exists(dir.Path() / "012.pdf")) << "written where the dialog said, not beside the record";
  EXPECT_EQ(window.findChild<QMessageBox*>(QStringLiteral("reportError")), nullptr);
}

TEST_F(RecordViewerReportTest, CtrlRIntoAMissingFolderSaysSoAndLeavesNoPdf) {
  // The folder is never created, so writing into it must fail.
  const fs::path folder = dir.Path() / "gone";
  const std::string pdf = (folder / "012.pdf").string();
  answer = QString::fromStdString(pdf);
  QSignalSpy finished(&window, &CRecordViewerWindow::ReportFinished);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(asked, 1) << "Ctrl+R asks for the file name";

  const QString error = Finished(finished);
  EXPECT_FALSE(error.isEmpty());
  QMessageBox* box = nullptr;
  // The error box may appear only after the finished signal, so this polls for up to 5 s.
  QTRY_VERIFY_WITH_TIMEOUT((box = window.findChild<QMessageBox*>(QStringLiteral("reportError"))) != nullptr &&
                               box->isVisible(),
                           5000);
  EXPECT_TRUE(box->text().contains(QString::fromStdString(pdf))) << box->text().toStdString();
  EXPECT_TRUE(box->text().contains(error)) << box->text().toStdString();
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_FALSE(window.ReportProgress()->isVisible());
  EXPECT_TRUE(window.ReportStatus().isEmpty()) << "no success told";
  // Nothing beside the record either (no working folder, no PDF).
  int entries = 0;
  // Counts every entry beside the record other than the record itself, so a left-over work folder
  // or PDF makes it non-zero.
  for (const auto& entry : fs::directory_iterator(dir.Path())) entries += entry.path().filename() != "012.vorlx";
  EXPECT_EQ(entries, 0);
  box->close();
}

TEST_F(RecordViewerReportTest, ACancelledDialogWritesNothing) {
  // An empty answer cancels: no report starts and no finished signal follows.
  answer.clear();
  QSignalSpy finished(&window, &CRecordViewerWindow::ReportFinished);
  ReportAction()->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window.ReportRunning());
  EXPECT_FALSE(window.ReportProgress()->isVisible());
  // Pending events run first so a queued finished signal would reach the spy before it is checked
  // as empty.
  QApplication::processEvents();
  EXPECT_TRUE(finished.isEmpty());
  EXPECT_FALSE(fs::exists(dir.Path() / "012.pdf"));
}

}  // namespace
