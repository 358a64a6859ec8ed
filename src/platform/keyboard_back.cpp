#include "platform/keyboard_back.h"

#include <QWidget>

void GiveKeyboardBack(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  window->raise();
  window->activateWindow();
}
