#include "platform/keyboard_back.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void GiveKeyboardBack(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  window->raise();
  window->activateWindow();
  // A window hidden and shown again (a caption toggle) stays Qt's focus window
  // while the widgets forget it was active; the focus the request above brings
  // is then no change, and nothing would tell them.
  const QWindow* handle = window->window()->windowHandle();
  if (handle != nullptr && QGuiApplication::focusWindow() == handle && !window->isActiveWindow())
    QApplication::setActiveWindow(window->window());
}
