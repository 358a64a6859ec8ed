/*
 * Keeps 3D frame colours shared by every instance: the first instance created reads them from the
 * application palette, and the static accessors return them.
 */
#include "widgets/data_rect_sub.h"

#include <QGuiApplication>
#include <QPalette>

#include "widgets/color.h"

namespace {

struct S3dColors {
  // Defaults used when no GUI application exists at the first construction.
  ColorRef highlight = 0xFFFFFF;
  ColorRef face = 0xF0F0F0;
  ColorRef shadow = 0xA0A0A0;
  ColorRef darkShadow = 0x696969;
};

int g_instances = 0;
S3dColors g_colors;

}  // namespace

CDataRectSub::CDataRectSub() {
  if (g_instances++ == 0 && qGuiApp != nullptr) {
    const QPalette palette = QGuiApplication::palette();
    g_colors.highlight = ToColorRef(palette.color(QPalette::Light));
    g_colors.face = ToColorRef(palette.color(QPalette::Button));
    g_colors.shadow = ToColorRef(palette.color(QPalette::Mid));
    g_colors.darkShadow = ToColorRef(palette.color(QPalette::Shadow));
  }
  m_color = g_colors.darkShadow;
  m_format = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip;
}

// When the count returns to zero, the next instance reads the palette again.
CDataRectSub::~CDataRectSub() { --g_instances; }

ColorRef CDataRectSub::Highlight() { return g_colors.highlight; }
ColorRef CDataRectSub::Face() { return g_colors.face; }
ColorRef CDataRectSub::Shadow() { return g_colors.shadow; }
ColorRef CDataRectSub::DarkShadow() { return g_colors.darkShadow; }
