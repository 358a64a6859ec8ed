/*
 * Converts between ColorRef and QColor channel by channel; QColor's alpha is dropped, and ToQColor
 * returns it opaque.
 */
#pragma once
// ColorRef <-> QColor.
#include <QColor>

#include "platform/color_ref.h"

inline QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline ColorRef ToColorRef(const QColor& c) {
  return MakeColorRef(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue()));
}
