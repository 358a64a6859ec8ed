#pragma once
// The service dialogs' messages: a message box titled "info" with an OK
// button. Tests replace the box to see what would have been shown.
#include <QString>
#include <functional>

class QWidget;

using ServiceMessageBox = std::function<void(QWidget* parent, const QString& text)>;

void ShowServiceMessage(QWidget* parent, const QString& text);
// Replaces the box (an empty function restores it); returns the previous one.
ServiceMessageBox SetServiceMessageBox(ServiceMessageBox box);
