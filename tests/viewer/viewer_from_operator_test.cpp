// The record viewer from the operator screen: its button (and F4 through the frame's key table)
// opens the viewer over the main frame at the record folder, with no unit involved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>

#include "app/karvo_app.h"
#include "platform/karvo_doc.h"
#include "app/main_frame.h"
#include "platform/posted_command.h"
#include "screen/karvo_view.h"
#include "screen/view_controls.h"
#include "support/answering_folder_check.h"
#include "support/temp_dir.h"
#include "viewer/record_page.h"
#include "viewer/record_viewer_window.h"
#include "viewer_runs.h"

namespace {

void Deliver() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QTest::qWait(1);  // the viewer asks for a file once the loop runs again
  }
}

class ViewerFromOperator : public testing::Test {
 protected:
  void SetUp() override {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(m_dir.Folder() + "config"));
    setenv("XDG_DATA_HOME", (m_dir.Folder() + "data").c_str(), 1);
    CRecordViewerWindow::SetDefaultFileChooser([this](QWidget*, const QString& folder, const QString& filter) {
      m_asked.push_back(folder);
      m_filter = filter;
      return QStringList{QString::fromStdString(m_record)};
    });
    CMainFrame::SPlatform frame;
    frame.message = [](QWidget*, CMainFrame::EMessage, const QString&) { return false; };
    m_app = std::make_unique<CKarvoApp>(frame, m_folderCheck.Check());
  }
  void TearDown() override {
    m_app.reset();
    CRecordViewerWindow::SetDefaultFileChooser({});
    unsetenv("XDG_DATA_HOME");
  }
  CTempDir m_dir;
  CAnsweringFolderCheck m_folderCheck{m_dir.Folder()};
  std::unique_ptr<CKarvoApp> m_app;
  std::string m_record;
  QStringList m_asked;
  QString m_filter;
};

TEST_F(ViewerFromOperator, TheButtonOpensTheViewerAtTheRecordFolder) {
  ASSERT_TRUE(m_app->InitInstance({}));
  Deliver();
  SViewerRun run;
  run.lines = 400;
  m_record = m_app->Document()->SaveFolder() + "005.vorlx";
  ASSERT_TRUE(WriteViewerRun(m_record, run));

  auto* button = qobject_cast<QPushButton*>(m_app->View()->findChild<QWidget*>(QString::number(view_ctl::kRecordViewer)));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(button->isEnabled()) << "idle";
  EXPECT_TRUE(button->text().contains(QStringLiteral("F4")));
  EXPECT_EQ(m_app->RecordViewer(), nullptr);

  QTest::mouseClick(button, Qt::LeftButton);
  Deliver();
  CRecordViewerWindow* viewer = m_app->RecordViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->geometry(), m_app->MainFrame()->geometry());
  ASSERT_EQ(m_asked.size(), 1);
  EXPECT_EQ(m_asked[0].toStdString(), m_app->Document()->SaveFolder());
  EXPECT_TRUE(m_filter.contains(QStringLiteral("*.vorlx")));
  ASSERT_EQ(viewer->Tabs()->count(), 1);
  EXPECT_EQ(viewer->CurrentPage()->Lines().Rows(), 400);

  // The key of the frame's table gives the same command; the open viewer comes to the front
  // with its file, without asking again.
  PostCommand(m_app->MainFrame(), IDC_BTN_RECORD_VIEWER);
  Deliver();
  EXPECT_EQ(m_app->RecordViewer(), viewer);
  EXPECT_EQ(m_asked.size(), 1);

  // Its own close button (no window manager gives it a title bar); opened again, it comes back.
  QAction* close = nullptr;
  for (QAction* action : viewer->findChildren<QAction*>())
    if (action->shortcut() == QKeySequence(Qt::Key_Escape)) close = action;
  ASSERT_NE(close, nullptr);
  close->trigger();
  EXPECT_FALSE(viewer->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  Deliver();
  EXPECT_TRUE(viewer->isVisible());

  // The program's exit closes the viewer too, so nothing keeps the process alive.
  m_app->OnAppExit();
  EXPECT_FALSE(viewer->isVisible());
}

}  // namespace
