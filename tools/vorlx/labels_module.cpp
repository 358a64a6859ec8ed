// The label module: brings up Qt on the offscreen platform (unless the process has an
// application object already) and draws labels with the program's label font.
#include "labels_module.h"

#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "imaging/axis_label_font.h"
#include "imaging/qt_axis_text_renderer.h"

namespace {

// A command-line tool has no use for the toolkit's chatter (such as the warning about a
// missing XDG_RUNTIME_DIR): results and errors are vorlx's own.
void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

class CVorlxLabels : public IVorlxLabels {
 public:
  CVorlxLabels() {
    if (!QCoreApplication::instance()) {
      m_oldHandler = qInstallMessageHandler(DropQtMessages);
      m_ownHandler = true;
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "vorlx";
      static char* argv[] = {name, nullptr};
      m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QFont font = CAxisLabelFont::Make();
    CAxisLabelFont::LabelSize(font, &m_width, &m_height);
    m_text = std::make_unique<CQtAxisTextRenderer>(font);
  }
  ~CVorlxLabels() override {
    m_text.reset();
    m_app.reset();
    if (m_ownHandler) qInstallMessageHandler(m_oldHandler);
  }
  IAxisTextRenderer* Text() override { return m_text.get(); }
  int LabelWidth() const override { return m_width; }
  int LabelHeight() const override { return m_height; }

 private:
  QtMessageHandler m_oldHandler = nullptr;
  bool m_ownHandler = false;
  std::unique_ptr<QGuiApplication> m_app;
  std::unique_ptr<CQtAxisTextRenderer> m_text;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IVorlxLabels* VorlxLabelsOpen(char* reason, int size) {
  auto labels = std::make_unique<CVorlxLabels>();
  if (labels->LabelWidth() <= 0 || labels->LabelHeight() <= 0) {
    if (reason && size > 0) std::snprintf(reason, static_cast<size_t>(size), "no label font");
    return nullptr;
  }
  return labels.release();
}
