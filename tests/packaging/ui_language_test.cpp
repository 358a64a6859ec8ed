// Runs under an English session locale (LANG, LC_ALL, LANGUAGE, set by main
// before Qt starts): the program still speaks Japanese unless the setting or
// --lang asks for English.
#include "app/ui_language.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QLocale>
#include <array>

#include "app/display_check.h"
#include "app/exit_app_dlg.h"
#include "platform/drives.h"
#include "platform/ui_text.h"
#include "record/folder_dialogs.h"
#include "record/record_folder.h"
#include "record/vorl_header.h"
#include "run/msr_setup.h"
#include "run/msr_setup_dlg.h"

namespace {

class UiLanguageTest : public testing::Test {
 protected:
  // Japanese is installed again after each test, so a language one test installs does not reach
  // the next.
  void TearDown() override {
    QString error;
    InstallUiLanguage(QStringLiteral("ja"), error);
  }

  // Settings in a file of their own, holding `language` when not empty.
  std::unique_ptr<QSettings> Settings(const QString& language) {
    // One file serves every call within a test, so it is cleared first and no earlier call's key
    // stays behind.
    auto settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("Karvo.conf")),
                                                QSettings::IniFormat);
    settings->clear();
    if (!language.isEmpty()) settings->setValue(QLatin1String(kUiLanguageKey), language);
    return settings;
  }

  // Unless the caller asks for the warning, any warning fails the test.
  QString Choose(const std::string& option, const QString& stored, QString* warningOut = nullptr) {
    QString warning;
    // Settings returns a temporary that lives until the end of this statement.
    const QString chosen = ChosenUiLanguage(option, *Settings(stored), warning);
    if (warningOut != nullptr) *warningOut = warning;
    else EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    return chosen;
  }

  void Install(const QString& language) {
    QString error;
    ASSERT_TRUE(InstallUiLanguage(language, error)) << error.toStdString();
  }

  // The exit dialog's caption, labels and buttons, as the operator sees them.
  static QStringList ExitDialogTexts() {
    // A fresh dialog is built on each call, so its texts follow the language installed at that
    // moment.
    CExitAppDlg dialog(nullptr);
    QStringList texts{dialog.windowTitle()};
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
    return texts;
  }

  QTemporaryDir m_dir;
};

// The session locale is confirmed as English first; with no option and no setting the choice is
// still ja, and the exit dialog shows Japanese.
TEST_F(UiLanguageTest, SessionLocaleAloneKeepsJapanese) {
  ASSERT_EQ(QLocale::system().language(), QLocale::English);
  EXPECT_EQ(Choose("", QString()), QStringLiteral("ja"));
  Install(Choose("", QString()));
  const QStringList texts = ExitDialogTexts();
  for (const char* want : {"終了確認", "計測プログラムを終了します。", "よろしいですか？", "はい(&Y)", "いいえ(&N)"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want << " in " << texts.join('|').toStdString();
}

// The option beats the setting, and the setting beats the ja default. An unknown stored value
// falls back to ja with a warning that names the key and the value.
TEST_F(UiLanguageTest, OptionWinsOverSettingAndUnknownSettingFallsBack) {
  struct SCase {
    std::string option;
    QString stored;
    QString chosen;
  };
  for (const SCase& c : {SCase{"", "en", "en"}, SCase{"", "ja", "ja"}, SCase{"ja", "en", "ja"},
                         SCase{"en", "ja", "en"}, SCase{"en", "", "en"}})
    EXPECT_EQ(Choose(c.option, c.stored), c.chosen)
        << "option '" << c.option << "' setting '" << c.stored.toStdString() << "'";
  QString warning;
  EXPECT_EQ(Choose("", QStringLiteral("fr"), &warning), QStringLiteral("ja"));
  EXPECT_TRUE(warning.contains(QLatin1String("Ui/Language=fr"))) << warning.toStdString();
}

// With English installed, the dialog and a core message built from translated parts come out in
// English, while the folder name written to disk stays Japanese. Installing ja afterwards brings
// the Japanese texts back, so the switch works both ways.
TEST_F(UiLanguageTest, EnglishReachesDialogsAndCoreMessagesButNotNames) {
  Install(Choose("", QStringLiteral("en")));
  const QStringList texts = ExitDialogTexts();
  for (const char* want : {"Confirm exit", "The measuring program will close.", "Are you sure?", "&Yes", "&No"})
    EXPECT_TRUE(texts.contains(QLatin1String(want))) << want << " in " << texts.join('|').toStdString();

  // A core message put together from translated parts and numbers.
  const std::array<DisplayMode, 1> modes{DisplayMode{1920, 1080, true}};
  // 1280 x 720 at 96 dpi falls short of 1600 x 900, so the check refuses and recommends the one
  // mode offered, 1920 x 1080.
  const DisplayCheckResult small = CheckDisplay(DisplayMetrics{1280, 720, 96}, modes, 0);
  EXPECT_EQ(small.text,
            "Please set the display size to 1600 x 900 or more.\n\n"
            "Current display size: 1280 x 720\nCurrent setting: resolution 1280 x 720 (scale 100%)"
            "\n\n　Recommended: resolution 1920 x 1080 (scale 100%)");
  EXPECT_EQ(UiText("CDataFolder", "保存先に「 %1 」を設定しました。"), "The record folder is set to “ %1 ”.");

  // What reaches the file system stays as it is.
  EXPECT_EQ(DefaultRecordFolder(std::string("/home/u/Documents/")), "/home/u/Documents/ミルテカ/");

  // Back to Japanese: the program's own texts again.
  Install(QStringLiteral("ja"));
  EXPECT_TRUE(ExitDialogTexts().contains(QString::fromUtf8("終了確認")));
  // rfind from position 0 checks that the text starts with the Japanese message.
  EXPECT_EQ(CheckDisplay(DisplayMetrics{1280, 720, 96}, modes, 0).text.rfind("ディスプレイの表示サイズ", 0), 0u);
}

// The run's setup dialog: its own texts and the refusal its core check sends.
TEST_F(UiLanguageTest, EnglishReachesTheRunSetupAndItsCoreMessage) {
  class CInfos final : public IFolderDialogs {
   public:
    void ShowInfo(const std::string& text) override { infos.push_back(text); }
    bool AskYesNo(const std::string&) override { return false; }
    std::optional<std::string> PickFolder(const std::string&) override { return std::nullopt; }
    std::vector<std::string> infos;
  } dialogs;
  class CFixed final : public IDriveProbe {
   public:
    DriveType TypeOf(const std::string&) const override { return DriveType::Fixed; }
  } drives;
  Install(QStringLiteral("en"));
  CMsrSetup setup(CVorlHeader{}, "");
  CMsrSetupDlg dialog(nullptr, setup, dialogs, drives, false, {});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Run setup"));
  EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("1"))->text(), QStringLiteral("To the run screen (F8)"));
  // Clearing the field named "1008" and accepting runs the core check, whose refusal arrives
  // through ShowInfo in English.
  dialog.findChild<QLineEdit*>(QStringLiteral("1008"))->clear();
  dialog.accept();
  EXPECT_EQ(dialogs.infos, std::vector<std::string>{"“ Hole diameter ” is invalid"});
}

// Installing a language without translations fails, names that language in quotes in the error,
// and leaves the Japanese texts in place.
TEST_F(UiLanguageTest, LanguageWithoutTranslationsIsRefused) {
  QString error;
  EXPECT_FALSE(InstallUiLanguage(QStringLiteral("de"), error));
  EXPECT_TRUE(error.contains(QLatin1String("\"de\""))) << error.toStdString();
  EXPECT_TRUE(ExitDialogTexts().contains(QString::fromUtf8("終了確認")));
}

}  // namespace

// The environment is set before QApplication starts, so Qt reads an English session; the offscreen
// platform is used only if none is named.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const char* name : {"LANG", "LC_ALL"}) qputenv(name, "en_US.UTF-8");
  qputenv("LANGUAGE", "en");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
