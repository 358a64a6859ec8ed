/*
 * Makes a dialog's push button, named by its control number, that passes that number to a callback
 * when clicked.
 */
#include "service/command_button.h"

#include <QPushButton>

QString ControlName(int control) { return QString::number(control); }

QPushButton* CommandButton(QWidget* dialog, int control, const QString& text,
                           std::function<void(int control)> onCommand) {
  auto* button = new QPushButton(text, dialog);
  button->setObjectName(ControlName(control));
  // With autoDefault off, Return does not press this button even when it has focus.
  button->setAutoDefault(false);
  // The dialog is the connection's context, so the connection ends with the dialog; the lambda
  // owns the moved callback.
  QObject::connect(button, &QPushButton::clicked, dialog,
                   [onCommand = std::move(onCommand), control] { onCommand(control); });
  return button;
}
