#pragma once
// On an X server without a window manager (a kiosk-style field PC) nobody
// hands the keyboard to the window a dialog closed over: the program gives it
// back itself, or the keys of that window (F8, F5, arrows) go nowhere.
class QWidget;

// Raises and activates `window` when it is shown; nothing for null.
void GiveKeyboardBack(QWidget* window);
