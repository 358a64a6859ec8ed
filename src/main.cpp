// The program's entry point; everything else lives in the libraries.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Karvo");
  window.showFullScreen();
  return app.exec();
}
