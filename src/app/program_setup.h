#pragma once
// Process-wide settings the program makes around the creation of its
// QApplication, shared with the tests that check them.

// Before the QApplication exists: the layout stays in logical pixels at any
// scale factor (1.25, 1.5, 2 are not rounded), pictures are drawn at the
// device pixel ratio.
void SetHighDpiPolicy();

// After the QApplication exists (it takes the session's locale for the C
// library): numbers keep the C locale everywhere, so "%.3f" in names and
// displays and number entry use '.', whatever LANG says. Texts and the
// character set of the session stay as they are.
void KeepCNumbers();
