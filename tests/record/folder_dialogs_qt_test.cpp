#include "record/folder_dialogs_qt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "record/folder_selc_mfc.h"
#include "support/temp_dir.h"

namespace {

// Runs `act` on the modal dialog as soon as it is shown.
void WhenModalShows(std::function<void(QWidget*)> act) {
  // The timer lives on the heap because it has to outlive this function; it removes itself with
  // deleteLater once it has acted.
  auto* timer = new QTimer;
  // An interval of 0 makes it fire on every pass of whatever event loop is running, including the
  // modal dialog's own loop.
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopping before act runs means the action is taken once, even if act ends up running the
      // event loop.
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start();
}

// Plain messages and yes/no questions both carry the title "info"; Yes gives true and No gives
// false.
TEST(FolderDialogsQt, MessagesAreTitledInfo) {
  QWidget owner;
  CFolderDialogsQt dialogs(&owner);
  QString title, text;
  WhenModalShows([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  dialogs.ShowInfo("保存先として無効なドライブです。");
  EXPECT_EQ(title, "info");
  EXPECT_EQ(text, QString::fromUtf8("保存先として無効なドライブです。"));

  for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
    WhenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      box->button(answer)->click();
    });
    EXPECT_EQ(dialogs.AskYesNo("「記録ファイル保存先」を設定しますか？"), answer == QMessageBox::Yes);
    EXPECT_EQ(title, "info");
  }
}

// The picker opens at the folder without its trailing slash, since absolutePath drops it, and an
// accepted choice comes back with the slash restored.
TEST(FolderDialogsQt, PickerReturnsTheFolderWithItsSlash) {
  CTempDir dir;
  QWidget owner;
  CFolderDialogsQt dialogs(&owner);
  QString opened;
  WhenModalShows([&](QWidget* modal) {
    auto* picker = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(picker, nullptr);
    opened = picker->directory().absolutePath();
    static_cast<QDialog*>(picker)->accept();  // takes the folder it shows
  });
  const auto chosen = dialogs.PickFolder(dir.Folder());
  EXPECT_EQ(opened.toStdString(), dir.Path().string());
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, dir.Folder());

  // Rejecting the picker gives nullopt, which the flows read as a cancel.
  WhenModalShows([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(dialogs.PickFolder(dir.Folder()).has_value());
}

// With a null owner nothing is shown and the result is kCancelled; the initial folder is still
// recorded without its trailing slash, and no folder is chosen.
TEST(FolderSelcMfc, NoOwnerMeansCancelled) {
  CFolderSelcMfc picker;
  EXPECT_EQ(picker.Pick(nullptr, "/data/records/"), CFolderSelcMfc::kCancelled);
  EXPECT_EQ(picker.InitialFolder(), "/data/records");
  EXPECT_EQ(picker.ChosenFolder(), "");
}

}  // namespace
