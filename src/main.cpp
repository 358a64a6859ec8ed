// The program's entry point; everything else lives in the libraries.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/karvo_app.h"
#include "app/main_frame.h"
#include "app/usb_choice.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  std::vector<std::string> args;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());

  // "--sim" and "--sim-trace FILE" choose the USB; the rest is the program's command line.
  SUsbChoice usb;
  std::string error;
  if (!TakeUsbChoice(args, usb, error)) {
    std::fprintf(stderr, "karvo: %s\nusage: karvo [--sim [--sim-trace FILE]]\n",
                 error.c_str());
    return 2;
  }
  CMainFrame::SPlatform frame;
  frame.usb = usb;
  frame.instanceName = CSingleInstance::DefaultName();

  CKarvoApp app(frame);
  if (!app.InitInstance(args)) return 1;
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
