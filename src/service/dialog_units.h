#pragma once
// Dialog units to pixels for a dialog's font, as dialog templates measure
// them: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height.
#include <QFont>
#include <QSize>

QSize DialogUnitsToPixels(const QFont& font, int widthUnits, int heightUnits);
