#pragma once
// The push buttons of the service and image setup dialogs: named by their
// control number (tests and key tables find them by it), never the default
// button (Return must not press one), and a click reports the control number.
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

QString ControlName(int control);

QPushButton* CommandButton(QWidget* dialog, int control, const QString& text,
                           std::function<void(int control)> onCommand);
