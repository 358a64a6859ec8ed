// The report module: brings up Qt on the offscreen platform (unless the process has an
// application object already) and gives vorlx the PDF canvas and the report's translations.
#include "report_module.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "report/qt_pdf_canvas.h"

namespace {

// Installed in place of Qt's handler only when this module creates the application object, so Qt's
// messages do not reach vorlx's output.
void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Handed to UiText as the translator. It asks the translators installed in the application and
// converts the QString result to std::string.
std::string Translate(const char* context, const char* text) {
  return QCoreApplication::translate(context, text).toStdString();
}

class CVorlxReport : public IVorlxReport {
 public:
  // An existing application object is reused, and then neither the message handler nor the
  // platform is touched. argc and argv are static because QGuiApplication keeps references to them
  // for its whole lifetime.
  CVorlxReport() {
    if (!QCoreApplication::instance()) {
      m_oldHandler = qInstallMessageHandler(DropQtMessages);
      m_ownHandler = true;
      // A platform set in the environment is kept. Otherwise offscreen lets Qt start without a
      // display.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "vorlx";
      static char* argv[] = {name, nullptr};
      m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
  }
  // Tear-down runs in a set order: the canvas first, then the translator is removed from the
  // application before it is deleted, then the application, and last the old message handler is
  // restored.
  ~CVorlxReport() override {
    m_canvas.reset();
    if (m_translator) QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_app.reset();
    if (m_ownHandler) qInstallMessageHandler(m_oldHandler);
  }
  // The faces the report is written in, or an empty text when both are installed.
  static std::string MissingFont() {
    const QStringList families = QFontDatabase::families();
    // The Latin face is checked first, so when both faces are missing only the Latin one is named.
    if (!families.contains(QString::fromLatin1(CQtPdfCanvas::kLatinFamily))) return "Liberation Sans (fonts-liberation)";
    if (!families.contains(QString::fromLatin1(CQtPdfCanvas::kCjkFamily))) return "Noto Sans CJK JP (fonts-noto-cjk)";
    return {};
  }
  IReportCanvas* Canvas() override { return m_canvas.get(); }
  bool UseLanguage(const std::string& language, std::string* reason) override {
    if (language == "ja") return true;
    if (language != "en") {
      *reason = "no texts in the language \"" + language + "\" (ja, en)";
      return false;
    }
    // Japanese needs nothing loaded. English loads the compiled translation from the module's Qt
    // resources and installs it application-wide.
    m_translator = std::make_unique<QTranslator>();
    if (!m_translator->load(QStringLiteral(":/i18n/karvo_en.qm")) || !QCoreApplication::installTranslator(m_translator.get())) {
      m_translator.reset();
      *reason = "the English texts are missing from the report module";
      return false;
    }
    return true;
  }
  // Translate is returned only while an English translator exists, so "ja" yields nullptr.
  UiTextTranslator Translator() override { return m_translator ? Translate : nullptr; }

 private:
  QtMessageHandler m_oldHandler = nullptr;
  bool m_ownHandler = false;
  std::unique_ptr<QGuiApplication> m_app;
  std::unique_ptr<QTranslator> m_translator;
  std::unique_ptr<CQtPdfCanvas> m_canvas = std::make_unique<CQtPdfCanvas>();
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IVorlxReport* VorlxReportOpen(char* reason, int size) {
  // The object is built first so the application, and with it Qt's font database, exists before
  // MissingFont queries it. When a font is missing, the object is destroyed as report leaves scope
  // and null is returned.
  auto report = std::make_unique<CVorlxReport>();
  const std::string missing = CVorlxReport::MissingFont();
  if (!missing.empty()) {
    if (reason && size > 0) std::snprintf(reason, static_cast<size_t>(size), "the font %s is not installed", missing.c_str());
    return nullptr;
  }
  return report.release();
}
