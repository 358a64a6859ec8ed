/*
 * Tests for the main window shell. They check how the main key table turns keys and modifiers into
 * command numbers, and that commands posted to the frame go to its view first and reach the frame
 * only when the view declines them. They check that the active frame turns its keys into commands
 * before the focused control sees them. They also cover start-up and the exit paths through
 * CKarvoApp, and the exit confirmation dialog's texts, buttons and keys. Most tests deliver the
 * events they post themselves, so nothing runs until Deliver or sendPostedEvents is called.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <cstdlib>
#include <vector>

#include "screen/accelerator_table.h"
#include "app/exit_app_dlg.h"
#include "app/karvo_app.h"
#include "platform/karvo_doc.h"
#include "app/main_frame.h"
#include "platform/posted_command.h"
#include "screen/karvo_view.h"
#include "support/answering_folder_check.h"
#include "support/temp_dir.h"

namespace {

// ---- the main key table ----

struct KeyCase {
  // Used as the test name suffix and in failure output.
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  // nullopt means the key must not translate to any command.
  std::optional<CommandId> command;
};
// Lets gtest print a failing case by name instead of dumping its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MainFrameKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(MainFrameKeys, TranslateToCommandNumbers) {
  const KeyCase& c = GetParam();
  // Translate gives nullopt for a key that is missing from the table or has the wrong modifiers.
  EXPECT_EQ(CAcceleratorTable::MainFrame().Translate(c.key, c.modifiers), c.command);
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
// The keypad modifier is ignored for Up and Enter, but Shift and Ctrl make a different key.
// Shift+F12 translates while F12 alone does not, and F1, F3, F4 and F8 give the button numbers
// directly.
INSTANTIATE_TEST_SUITE_P(
    MainKeyTable, MainFrameKeys,
    testing::Values(KeyCase{"Up", Qt::Key_Up, kNone, 32797}, KeyCase{"Down", Qt::Key_Down, kNone, 32798},
                    KeyCase{"PageUp", Qt::Key_PageUp, kNone, 32801},
                    KeyCase{"PageDown", Qt::Key_PageDown, kNone, 32802},
                    KeyCase{"Space", Qt::Key_Space, kNone, 32825},
                    KeyCase{"Return", Qt::Key_Return, kNone, 32820},
                    KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 32820},
                    KeyCase{"Esc", Qt::Key_Escape, kNone, 32806}, KeyCase{"F5", Qt::Key_F5, kNone, 32789},
                    KeyCase{"F6", Qt::Key_F6, kNone, 32790}, KeyCase{"F9", Qt::Key_F9, kNone, 32793},
                    KeyCase{"F10", Qt::Key_F10, kNone, 32794},
                    KeyCase{"ShiftF12", Qt::Key_F12, Qt::ShiftModifier, 32796},
                    KeyCase{"F1IsSetupButton", Qt::Key_F1, kNone, 1024},
                    KeyCase{"F3IsViewRunButton", Qt::Key_F3, kNone, 1033},
                    KeyCase{"F8IsStartButton", Qt::Key_F8, kNone, 1026},
                    KeyCase{"F4IsRecordViewerButton", Qt::Key_F4, kNone, 1042},
                    KeyCase{"F12AloneNothing", Qt::Key_F12, kNone, std::nullopt},
                    KeyCase{"ShiftF5Nothing", Qt::Key_F5, Qt::ShiftModifier, std::nullopt},
                    KeyCase{"CtrlUpNothing", Qt::Key_Up, Qt::ControlModifier, std::nullopt},
                    KeyCase{"KeypadUpCounts", Qt::Key_Up, Qt::KeypadModifier, 32797},
                    KeyCase{"F2NotInTable", Qt::Key_F2, kNone, std::nullopt},
                    KeyCase{"LeftNotInTable", Qt::Key_Left, kNone, std::nullopt},
                    KeyCase{"Digit1NotLoaded", Qt::Key_1, kNone, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- frame, view and routing ----

class CRecordingView : public CKarvoView {
 public:
  using CKarvoView::CKarvoView;
  std::vector<CommandId> seen;
  // When false, commands go on to CKarvoView's own handling, which can pass them up to the frame.
  bool handleAll = true;
  bool OnCommand(CommandId command) override {
    seen.push_back(command);
    if (handleAll) return true;
    return CKarvoView::OnCommand(command);
  }
};

class CRecordingFrame : public CMainFrame {
 public:
  using CMainFrame::CMainFrame;
  std::vector<CommandId> seen;

 protected:
  // Records only the commands the view left unhandled, because the frame asks its view first.
  bool OnCommand(CommandId command) override {
    seen.push_back(command);
    return CMainFrame::OnCommand(command);
  }
};

// Three rounds, so events posted while earlier ones are handled are delivered by a later round.
void Deliver() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

TEST(MainFrame, PostedCommandsReachTheViewFirstInOrder) {
  CRecordingFrame frame(nullptr);
  auto* view = new CRecordingView(nullptr);
  frame.SetView(view);
  PostCommand(&frame, ID_APKEY_F5);
  PostCommand(&frame, ID_APM_UPD_VIEW);
  PostCommand(&frame, IDC_BTN_MSR_START);
  // Nothing is delivered synchronously; the view only sees commands once Deliver runs.
  EXPECT_TRUE(view->seen.empty());
  Deliver();
  EXPECT_EQ(view->seen, (std::vector<CommandId>{ID_APKEY_F5, ID_APM_UPD_VIEW, IDC_BTN_MSR_START}));
  // The view handled all three, so the frame's own handler never ran.
  EXPECT_TRUE(frame.seen.empty());
}

TEST(MainFrame, CommandsTheViewLeavesGoToTheFrame) {
  CRecordingFrame frame(nullptr);
  auto* view = new CRecordingView(nullptr);
  view->handleAll = false;
  frame.SetView(view);
  PostCommand(&frame, ID_APM_UPD_USBDEVICE);
  Deliver();
  EXPECT_EQ(view->seen, std::vector<CommandId>{ID_APM_UPD_USBDEVICE});
  // The same command appears in both lists: the view saw it first, declined it, and the frame then
  // handled it.
  EXPECT_EQ(frame.seen, std::vector<CommandId>{ID_APM_UPD_USBDEVICE});
}

TEST(MainFrame, KeysOfTheActiveFrameBecomeCommandsBeforeTheFocusedControl) {
  CMainFrame frame(nullptr);
  auto* view = new CRecordingView(nullptr);
  auto* edit = new QLineEdit(view);
  frame.SetView(view);
  frame.show();
  QApplication::setActiveWindow(&frame);
  // Keys are only translated for the active window, so the test stops here if activation failed.
  ASSERT_TRUE(frame.isActiveWindow());
  edit->setFocus();

  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  // Sent to the focused line edit, not the frame: the frame has to intercept the key before the
  // edit gets it.
  QApplication::sendEvent(edit, &f5);
  QKeyEvent shiftF12(QEvent::KeyPress, Qt::Key_F12, Qt::ShiftModifier);
  QApplication::sendEvent(edit, &shiftF12);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(edit, &letter);

  // Shift+F12 arrives as ID_APKEY_F12, and the letter is not in the table, so it reaches the edit
  // unchanged.
  EXPECT_EQ(view->seen, (std::vector<CommandId>{ID_APKEY_F5, ID_APKEY_F12}));
  EXPECT_EQ(edit->text(), "a");

  // Keys for another window (a dialog) are not the frame's.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
  QApplication::sendEvent(&other, &f6);
  // F6 went to another active window, so the view still holds only the two earlier commands.
  EXPECT_EQ(view->seen.size(), 2u);
}

// ---- exit path ----

class ExitPath : public testing::Test {
 protected:
  // Declared before m_folderCheck, which is built from its folder; members are set up in
  // declaration order.
  CTempDir m_dir;
  CAnsweringFolderCheck m_folderCheck{m_dir.Folder()};
  std::unique_ptr<CKarvoApp> m_app;
  std::vector<std::string> m_messages;
  void SetUp() override {
    // Points user settings and application data into the temporary folder, so the test reads and
    // writes no real configuration.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(m_dir.Folder() + "config"));
    setenv("XDG_DATA_HOME", (m_dir.Folder() + "data").c_str(), 1);
    CMainFrame::SPlatform frame;
    // Records every message text and answers false, so no real message box is shown.
    frame.message = [this](QWidget*, CMainFrame::EMessage, const QString& text) {
      m_messages.push_back(text.toStdString());
      return false;
    };
    m_app = std::make_unique<CKarvoApp>(frame, m_folderCheck.Check());
  }
  void TearDown() override {
    // The app is destroyed before the environment is restored, so its teardown still sees the
    // temporary data folder.
    m_app.reset();
    unsetenv("XDG_DATA_HOME");
  }
};

TEST_F(ExitPath, InitialisationCreatesDocFrameViewAndPostsStartup) {
  // The assertions that follow show the effect of the first argument: maintenance mode 1 and
  // developer mode 0. The second argument becomes the command line's file name.
  ASSERT_TRUE(m_app->InitInstance({"/m::qwel", "run01.vorlx"}));
  EXPECT_EQ(m_app->MaintenanceMode(), 1);
  EXPECT_EQ(m_app->DeveloperMode(), 0);
  EXPECT_EQ(m_app->CommandLine().FileName(), "run01.vorlx");
  ASSERT_NE(m_app->Document(), nullptr);
  EXPECT_EQ(m_app->Document()->SaveFolder(), m_app->AppDir().DocumentsFolder());
  ASSERT_NE(m_app->MainFrame(), nullptr);
  ASSERT_NE(m_app->View(), nullptr);
  EXPECT_EQ(m_app->View()->MaintenanceMode(), 1);
  EXPECT_EQ(m_app->View()->Document(), m_app->Document());
  EXPECT_TRUE(m_app->AppDir().DataFolderReady());
  // Hidden until the start-up command is handled.
  EXPECT_FALSE(m_app->MainFrame()->isVisible());
  EXPECT_FALSE(m_app->View()->WindowPlaced());
  // Handling the posted start-up command shows the frame and places the view's window.
  Deliver();
  EXPECT_TRUE(m_app->MainFrame()->isVisible());
  // The desktop's working area, 2 pixels in on every side.
  EXPECT_EQ(m_app->MainFrame()->geometry(),
            m_app->MainFrame()->screen()->availableGeometry().adjusted(2, 2, -2, -2));
  EXPECT_TRUE(m_app->View()->WindowPlaced());
}

TEST_F(ExitPath, TheDeveloperSwitchReachesTheView) {
  // This single switch turns on developer mode and, as the second check shows, maintenance mode as
  // well.
  ASSERT_TRUE(m_app->InitInstance({"-dbg:up"}));
  EXPECT_EQ(m_app->View()->DeveloperMode(), 1);
  EXPECT_EQ(m_app->View()->MaintenanceMode(), 1) << "the developer switch includes maintenance";
}

// Esc asks and ends the program on yes; the exit button ends it without asking.
TEST_F(ExitPath, EscAndTheExitButton) {
  struct Case {
    const char* name;
    CommandId command;
    // A key is posted to the frame, a button command to the view, following the routing the frame
    // tests above show.
    bool toView;  // posted to the view (a button) or to the frame (a key)
    bool answer;
    int asked;
    bool stillVisible;
  };
  const Case cases[] = {
      {"Esc, no", ID_APM_ESC_KEY_DOWN, false, false, 1, true},
      {"Esc, yes", ID_APM_ESC_KEY_DOWN, false, true, 1, false},
      {"exit button", IDC_BTN_APP_EXIT, true, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFrame::SPlatform frame;
    frame.message = [](QWidget*, CMainFrame::EMessage, const QString&) { return false; };
    // Replaces the fixture's app, destroying the one from the previous case, so each case starts a
    // fresh instance.
    m_app = std::make_unique<CKarvoApp>(frame, m_folderCheck.Check());
    ASSERT_TRUE(m_app->InitInstance({}));
    Deliver();
    ASSERT_TRUE(m_app->MainFrame()->isVisible());
    int asked = 0;
    // The comma operator counts the call and then returns the case's answer.
    m_app->View()->SetExitConfirmation([&](QWidget*) { return ++asked, c.answer; });
    PostCommand(c.toView ? static_cast<QObject*>(m_app->View()) : m_app->MainFrame(), c.command);
    Deliver();
    // The exit button must end the program without ever calling the confirmation.
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(m_app->MainFrame()->isVisible(), c.stillVisible);
  }
}

TEST(ExitAppDlg, CaptionTextsAndButtons) {
  CExitAppDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("終了確認"));
  QStringList texts;
  for (auto* label : dialog.findChildren<QLabel*>()) texts << label->text();
  EXPECT_EQ(texts, (QStringList{QString::fromUtf8("計測プログラムを終了します。"),
                                QString::fromUtf8("よろしいですか？")}));
  // The buttons are found by these object names, which the modal helper below also uses.
  auto* yes = dialog.findChild<QPushButton*>("IDOK");
  auto* no = dialog.findChild<QPushButton*>("IDCANCEL");
  ASSERT_TRUE(yes && no);
  EXPECT_EQ(yes->text(), QString::fromUtf8("はい(&Y)"));
  EXPECT_EQ(no->text(), QString::fromUtf8("いいえ(&N)"));
  // Pressing Enter therefore means yes.
  EXPECT_TRUE(yes->isDefault());
}

// Presses `button` of the exit dialog once it is the active modal window. A
// modal window that is not the dialog, or no dialog within 200 tries, is
// rejected instead, so the test fails rather than waiting for ever.
class CModalAnswer : public QObject {
 public:
  // Polls every 5 ms. The timer is built before the modal loop starts, so it keeps firing inside
  // that loop.
  explicit CModalAnswer(const char* button) : m_button(button) {
    connect(&m_timer, &QTimer::timeout, this, [this] { Try(); });
    m_timer.start(5);
  }
  bool pressed = false;
  std::string problem;

 private:
  // Runs on each timer tick: it presses the named button if the exit dialog is modal, clears any
  // other modal window, or gives up after 200 empty tries (about one second).
  void Try() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<CExitAppDlg*>(modal);
    QPushButton* button = dialog != nullptr ? dialog->findChild<QPushButton*>(m_button) : nullptr;
    if (button != nullptr) {
      m_timer.stop();
      pressed = true;
      // Stops the timer before clicking, because the click ends the modal loop and this object may
      // be destroyed soon after.
      button->click();
    } else if (modal != nullptr) {
      m_timer.stop();
      problem = "another modal window appeared";
      // Rejecting or closing the window ends its modal loop, so Confirm returns and the test can
      // report the problem.
      if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
      else modal->close();
    } else if (++m_tries >= 200) {
      m_timer.stop();
      problem = "the dialog never appeared";
    }
  }
  const char* m_button;
  QTimer m_timer;
  int m_tries = 0;
};

TEST(ExitAppDlg, ConfirmReportsTheButtonPressed) {
  for (const char* button : {"IDOK", "IDCANCEL"}) {
    CModalAnswer answer(button);
    // Confirm blocks in the dialog's modal loop until the helper presses the button. It gives true
    // only for IDOK.
    EXPECT_EQ(CExitAppDlg::Confirm(nullptr), std::string(button) == "IDOK") << button;
    EXPECT_TRUE(answer.pressed) << button << ": " << answer.problem;
  }
}

TEST(ExitAppDlg, LettersAndEscAnswer) {
  struct Row {
    int key;
    int result;
  };
  // Y accepts; N and Esc reject. Each case uses a new dialog, so one result cannot carry over to
  // the next.
  for (const Row& r : {Row{Qt::Key_Y, QDialog::Accepted}, Row{Qt::Key_N, QDialog::Rejected},
                       Row{Qt::Key_Escape, QDialog::Rejected}}) {
    CExitAppDlg dialog;
    dialog.show();
    QKeyEvent press(QEvent::KeyPress, r.key, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
    EXPECT_EQ(dialog.result(), r.result) << r.key;
    // Each of these keys closes the dialog as well as setting its result.
    EXPECT_FALSE(dialog.isVisible()) << r.key;
  }
}

}  // namespace
