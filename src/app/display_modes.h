#pragma once
// The modes the primary display offers, read from the X server through its
// RandR extension: Qt names only the mode in use, and the display check's
// recommendation needs the others. Empty where there is no X server with
// RandR (Wayland, the offscreen platform); the check then knows only the mode
// in use.
#include <vector>

#include "app/display_check.h"

std::vector<DisplayMode> ReadDisplayModes();
