#pragma once
// A one-line text on a coloured background, rendered off-screen and copied in
// one go: the large readouts of the screen (depth, speeds, labels).
//
//   CColorStrCtl label("0 m/min", Qt::AlignRight | Qt::AlignVCenter, parent);
//   label.setGeometry(...); label.SetCtlFont(font); label.Prepare();
//   label.SetTextColored("1.20 m/min", white)  // text and background, drawn at once
//   SetText / SetTextColor / SetBkColor        // each drawn at once
// Horizontal alignment comes from the style (left unless right or centred);
// VCenter in the style centres vertically. A text that is not centred keeps
// 2 pixels from the left and right borders. Text black, background white at first.
#include <QWidget>

#include "platform/color_ref.h"
#include "widgets/solo_crt_bitmap.h"

class CColorStrCtl : public QWidget {
  Q_OBJECT
 public:
  CColorStrCtl(const QString& caption, Qt::Alignment style, QWidget* parent = nullptr);

  // Takes the current size and font, builds the text layout (plus the extra
  // alignment flags) and renders. Call after placing and after a font change.
  void Prepare(Qt::Alignment extra = {});

  void SetCtlFont(const QFont* font);
  void SetText(const QString& text);
  void SetTextColor(ColorRef color);
  void SetBkColor(ColorRef color);
  void SetTextColored(const QString& text, ColorRef background);

  const QString& Text() const { return m_text; }
  ColorRef TextColor() const { return m_textColor; }
  ColorRef BkColor() const { return m_bkColor; }
  QRect TextRect() const { return m_textRect; }
  int Format() const { return m_format; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Render(QPainter& painter) const;
  void RenderAndShow();

  Qt::Alignment m_style;
  CSoloCrtBitmap m_bitmap;
  bool m_ready = false;
  QString m_text;
  int m_format = 0;
  QRect m_textRect;
  ColorRef m_textColor = 0x000000;
  ColorRef m_bkColor = 0xFFFFFF;
  const QFont* m_font = nullptr;
};
