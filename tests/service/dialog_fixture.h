#pragma once
// The service dialogs' fixture: the link in service on the simulated unit, a
// fake view host, the message boxes captured, keys for the active window.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "fake_dialog_host.h"
#include "screen/service_link.h"
#include "service_fixture.h"
#include "widgets/font_store.h"

class DialogFixture : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    CFontStore::InstallFaceSubstitutions();
    host.link.emplace(Link());
  }

  SServiceLink Link() { return SServiceLink{prm, cap, ctx.link}; }

  template <class T = QWidget>
  static T* Child(QWidget& dialog, int control) {
    T* child = dialog.findChild<T*>(QString::number(control));
    EXPECT_NE(child, nullptr) << "control " << control;
    return child;
  }
  static std::string Text(QWidget& dialog, int control) {
    if (auto* label = dialog.findChild<QLabel*>(QString::number(control))) return label->text().toStdString();
    if (auto* edit = dialog.findChild<QLineEdit*>(QString::number(control))) return edit->text().toStdString();
    if (auto* button = dialog.findChild<QAbstractButton*>(QString::number(control)))
      return button->text().toStdString();
    ADD_FAILURE() << "no text control " << control;
    return {};
  }
  static void Click(QWidget& dialog, int control) {
    QTest::mouseClick(Child<QAbstractButton>(dialog, control), Qt::LeftButton);
  }
  static void Type(QWidget& dialog, int control, const QString& text) {
    auto* edit = Child<QLineEdit>(dialog, control);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  // Shows the dialog as the active window, so its key table applies.
  static void ShowActive(QWidget& dialog) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }

  CFakeDialogHost host;
  // What the dialogs showed in their message boxes.
  std::vector<std::string>& messages = host.messages;
};
