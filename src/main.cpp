// The program's entry point; everything else lives in the libraries.
#include <QApplication>
#include <string>
#include <vector>

#include "app/karvo_app.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  CKarvoApp app;
  std::vector<std::string> args;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  if (!app.InitInstance(args)) return 1;
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
