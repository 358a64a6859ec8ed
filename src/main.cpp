// The program's entry point; everything else lives in the libraries.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/karvo_app.h"
#include "app/launch_options.h"
#include "app/main_frame.h"
#include "app/program_setup.h"
#include "app/ui_language.h"
#include "app/usb_backend.h"
#include "app/usb_choice.h"
#include "platform/single_instance.h"
#include "platform/term_signal.h"
#include "viewer/record_viewer_window.h"

namespace {

// "--help", "--version", "--lang", "--sim", "--sim-trace FILE" and
// "--sim-faults PLAN" come out; the rest is the program's command line.
bool TakeOptions(std::vector<std::string>& args, SLaunchOptions& launch, SUsbChoice& usb) {
  std::string error;
  if (TakeLaunchOptions(args, launch, error) && TakeUsbChoice(args, usb, error) &&
      CUsbBackend::CheckFaultPlan(usb, error))
    return true;
  std::fprintf(stderr, "karvo: %s\n%s", error.c_str(), KarvoUsage().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Help, version and bad options are answered before Qt looks for a display.
  {
    std::vector<std::string> args(argv + 1, argv + argc);
    SLaunchOptions launch;
    SUsbChoice usb;
    if (!TakeOptions(args, launch, usb)) return 2;
    if (launch.help) {
      std::fputs(KarvoUsage().c_str(), stdout);
      return 0;
    }
    if (launch.version) {
      std::fputs(KarvoVersionText().c_str(), stdout);
      return 0;
    }
  }

  // From here on a SIGTERM ends the program through its own exit.
  if (!CTermSignal::InstallHandlers())
    std::fputs("karvo: cannot catch SIGTERM and SIGINT; they would end the program without stopping the winch\n",
               stderr);
  SetHighDpiPolicy();
  QApplication qtApp(argc, argv);
  KeepCNumbers();

  // Qt has taken its own options (-platform, ...) out of the arguments.
  std::vector<std::string> args;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  SLaunchOptions launch;
  SUsbChoice usb;
  if (!TakeOptions(args, launch, usb)) return 2;

  QString message;
  const QSettings settings(QStringLiteral("OstrelApps"), QStringLiteral("Karvo"));
  const QString language = ChosenUiLanguage(launch.language, settings, message);
  if (!message.isEmpty()) std::fprintf(stderr, "karvo: %s\n", qPrintable(message));
  message.clear();
  if (!InstallUiLanguage(language, message)) std::fprintf(stderr, "karvo: %s\n", qPrintable(message));

  // The installed theme icon, else the copy built into the program.
  QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(CKarvoApp::kDesktopFileName),
                                               QIcon(QStringLiteral(":/icons/com.ostrelapps.Karvo.png"))));

  // The record viewer needs no unit, no single instance and no settings document.
  if (launch.view) {
    CRecordViewerWindow viewer;
    QStringList files;
    for (const std::string& file : launch.viewFiles) files << QString::fromStdString(file);
    viewer.SetStartFolder(settings.value(QStringLiteral("Param/SaveFolder")).toString());
    viewer.OpenFiles(files);
    // The whole screen: field PCs run without a window manager that could maximise it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) viewer.setGeometry(screen->availableGeometry());
    viewer.show();
    viewer.activateWindow();
    if (files.isEmpty()) QTimer::singleShot(0, &viewer, &CRecordViewerWindow::OnOpen);
    CTermSignal term;
    QObject::connect(&term, &CTermSignal::Received, &viewer, [](int) { QCoreApplication::quit(); });
    return QApplication::exec();
  }

  CMainFrame::SPlatform frame;
  frame.usb = usb;
  frame.instanceName = CSingleInstance::DefaultName();

  CKarvoApp app(frame);
  // A second start that woke the running program ends quietly and successfully.
  if (!app.InitInstance(args)) return app.GaveWayToRunningInstance() ? 0 : 1;
  CTermSignal term;
  QObject::connect(&term, &CTermSignal::Received, &app, [&app](int) { app.EndOnSignal(); });
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
