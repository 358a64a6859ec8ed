#pragma once
// Language of the screen, the dialogs and the messages. Japanese, the
// program's own texts, unless "--lang" or the setting [Ui] Language says
// otherwise; the session's locale (LANG, LC_*) never decides.
#include <QString>
#include <string>

class QSettings;

// The settings group and key that choose the language ("ja" or "en").
inline constexpr const char* kUiLanguageKey = "Ui/Language";

// "--lang" wins over the setting; an unknown setting gives Japanese and a warning.
QString ChosenUiLanguage(const std::string& option, const QSettings& settings, QString& warning);

// Installs the translations of `language` for Qt texts and for the core's
// UiText(); "ja" removes them. False with a message when the language has no
// translations (the program's own texts stay).
bool InstallUiLanguage(const QString& language, QString& error);
