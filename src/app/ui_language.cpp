/*
 * Picks the interface language from the option, then the stored setting, falling back to the first
 * entry of UiLanguages(), and installs or removes one process-wide QTranslator held in
 * g_translator. InstallUiLanguage removes any earlier translator first, so it may be called again
 * to switch languages. The first language needs no translator; any other one also sends the core's
 * UiText() and the button art through Qt's translations.
 */
#include "app/ui_language.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>
#include <algorithm>

#include "app/launch_options.h"
#include "widgets/art.h"
#include "platform/ui_text.h"

namespace {

QTranslator* g_translator = nullptr;

std::string TranslateWithQt(const char* context, const char* text) {
  return QCoreApplication::translate(context, text).toStdString();
}

bool Known(const QString& language) {
  const auto& known = UiLanguages();
  return std::find(known.begin(), known.end(), language.toStdString()) != known.end();
}

// UiText is unhooked before the translator is deleted, so the core never calls into a freed
// translator.
void RemoveTranslator() {
  SetUiTextTranslator(nullptr);
  if (g_translator == nullptr) return;
  QCoreApplication::removeTranslator(g_translator);
  delete g_translator;
  g_translator = nullptr;
}

}  // namespace

QString ChosenUiLanguage(const std::string& option, const QSettings& settings, QString& warning) {
  const QString fallback = QString::fromStdString(UiLanguages().front());
  // The option is returned unchecked; an unknown code fails later, in InstallUiLanguage.
  if (!option.empty()) return QString::fromStdString(option);
  const QString stored = settings.value(QLatin1String(kUiLanguageKey)).toString();
  if (stored.isEmpty()) return fallback;
  if (!Known(stored)) {
    warning = QStringLiteral("setting %1=%2 names no known language (ja or en); using ja")
                  .arg(QLatin1String(kUiLanguageKey), stored);
    return fallback;
  }
  return stored;
}

bool InstallUiLanguage(const QString& language, QString& error) {
  RemoveTranslator();
  SetArtLanguage(QString());
  if (language == QString::fromStdString(UiLanguages().front())) return true;
  // Compiled into the program from res/translations/karvo_LANG.ts.
  const QString file = QStringLiteral(":/i18n/karvo_%1.qm").arg(language);
  auto translator = new QTranslator;
  // A name missing from UiLanguages() fails here even if a matching .qm resource exists.
  if (!Known(language) || !translator->load(file)) {
    delete translator;
    error = QStringLiteral("no translations for language \"%1\"").arg(language);
    return false;
  }
  // The translator becomes global only after a successful load; on failure the state left by
  // RemoveTranslator stays, which is the program's own texts.
  g_translator = translator;
  QCoreApplication::installTranslator(g_translator);
  SetUiTextTranslator(&TranslateWithQt);
  SetArtLanguage(language);  // the button pictures' words too
  return true;
}
