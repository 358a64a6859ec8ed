#pragma once
// The view's openers for the service dialogs: encoder setup (F10), precise
// rod move (1014) and the motor test window (Shift+F12).
#include "screen/view_dialog_host.h"

SViewDialogOpeners ServiceDialogOpeners();
