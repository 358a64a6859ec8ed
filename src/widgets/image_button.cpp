/*
 * Builds a button picture from two rendered art files and lays it out with the parsed caption
 * text. The constructor parses the caption and renders the normal and disabled pictures. Layout
 * computes the picture and text rectangles and runs again on resize and font change. paintEvent
 * draws from those rectangles, shifting both one pixel while the button is held down.
 */
#include "widgets/image_button.h"

#include <QEvent>
#include <QPainter>

#include "widgets/art.h"
#include "widgets/button_colours.h"
#include "widgets/measure_text.h"

namespace {

// A picture through its mask over the button face; null when either is missing.
QImage OverFace(const QString& name, const QString& picture, const QString& mask) {
  const QImage masked =
      WithMask(RenderArt(QStringLiteral(":/art/%1%2.svg").arg(name, picture)),
               RenderArt(QStringLiteral(":/art/%1%2.svg").arg(name, mask)));
  // If either art file is missing, the masked image is null and is returned as is.
  if (masked.isNull()) return masked;
  QImage result(masked.size(), QImage::Format_RGB32);
  result.setDevicePixelRatio(masked.devicePixelRatio());
  // Filling with the face colour first makes the masked-out parts show the button face once the
  // picture is drawn over it.
  result.fill(ButtonColours().face);
  QPainter painter(&result);
  painter.drawImage(0, 0, masked);
  return result;
}

// Gives where a run of `size` starts within `span` from `start`: at the left or top, at the right
// or bottom, or centred by default; top alignment adds one pixel. Centred example: start 4, span
// 92, size 20 gives 4 + 36 = 40.
int Place(int start, int span, int size, Qt::Alignment style, bool horizontal) {
  if (horizontal) {
    if (style & Qt::AlignLeft) return start;
    if (style & Qt::AlignRight) return start + span - size;
    return start + (span - size) / 2;
  }
  if (style & Qt::AlignTop) return start + 1;
  if (style & Qt::AlignBottom) return start + span - size;
  return start + (span - size) / 2;
}

}  // namespace

SImageCaption CImageButton::ParseCaption(const QString& caption) {
  SImageCaption parsed;
  const qsizetype comma = caption.indexOf(QLatin1Char(','));
  if (comma < 0) {
    parsed.image = caption;
    return parsed;
  }
  parsed.image = caption.left(comma);
  const QString rest = caption.mid(comma + 1);
  // A layout letter needs at least one character after its comma. "PENCIL,R,Edit" gives layout 1
  // and text "Edit", while "PENCIL,Edit" and "PENCIL,R," keep layout 4 with the whole rest as
  // text. Any letter other than the four upper-case ones gives layout 4.
  if (rest.size() >= 3 && rest[0].isLetter() && rest[1] == QLatin1Char(',')) {
    switch (rest[0].unicode()) {
      case 'D': parsed.layout = 3; break;
      case 'L': parsed.layout = 0; break;
      case 'R': parsed.layout = 1; break;
      case 'U': parsed.layout = 2; break;
      default: parsed.layout = 4; break;
    }
    parsed.text = rest.mid(2);
  } else {
    parsed.text = rest;
  }
  return parsed;
}

CImageButton::CImageButton(const QString& caption, QWidget* parent, Qt::Alignment style)
    : QAbstractButton(parent), m_caption(ParseCaption(caption)), m_style(style) {
  setText(m_caption.text);
  m_normal = OverFace(m_caption.image, QStringLiteral("_G"), QStringLiteral("_GM"));
  m_disabled = OverFace(m_caption.image, QStringLiteral("_X"), QStringLiteral("_XM"));
  // Both pictures must exist and match in size; otherwise both are dropped and the button shows
  // text only.
  if (m_normal.isNull() || m_disabled.isNull() || m_disabled.size() != m_normal.size()) {
    m_normal = QImage();
    m_disabled = QImage();
  }
  Layout();
}

void CImageButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  Layout();
}

void CImageButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::FontChange) Layout();
}

void CImageButton::Layout() {
  const QRect area = rect().adjusted(4, 4, -4, -4);
  const QSize image = HasImage() ? LogicalSize(m_normal) : QSize(0, 0);
  const bool withText = m_caption.layout != 4 && !m_caption.text.isEmpty();
  if (!withText) {
    m_imageRect = QRect(Place(area.left(), area.width(), image.width(), m_style, true),
                        Place(area.top(), area.height(), image.height(), m_style, false),
                        image.width(), image.height());
    // With no picture the text gets the whole inset area; with a picture and layout 4 the text
    // rectangle stays empty.
    m_textRect = HasImage() ? QRect() : area;
    return;
  }
  const QFont f = font();
  const QSize text = MeasureText(&f, m_caption.text, this);
  const bool sideBySide = m_caption.layout == 0 || m_caption.layout == 1;
  const int gap = HasImage() ? 1 : 0;
  // The picture and text form one block placed by the alignment. Example with the picture left: a
  // 16 x 16 picture and 30 x 13 text give a 47 x 16 block; centred in a 92-wide area starting at
  // 4, bx = 4 + 22 = 26 and the text starts at 43.
  const QSize block = sideBySide
                          ? QSize(image.width() + gap + text.width(), std::max(image.height(), text.height()))
                          : QSize(std::max(image.width(), text.width()), image.height() + gap + text.height());
  const int bx = Place(area.left(), area.width(), block.width(), m_style, true);
  const int by = Place(area.top(), area.height(), block.height(), m_style, false);
  switch (m_caption.layout) {
    case 0:  // picture left
      m_imageRect = QRect(bx, by + (block.height() - image.height()) / 2, image.width(), image.height());
      m_textRect = QRect(bx + image.width() + gap, by, text.width(), block.height());
      break;
    case 1:  // picture right
      m_textRect = QRect(bx, by, text.width(), block.height());
      m_imageRect = QRect(bx + text.width() + gap, by + (block.height() - image.height()) / 2,
                          image.width(), image.height());
      break;
    case 2:  // picture above
      m_imageRect = QRect(bx + (block.width() - image.width()) / 2, by, image.width(), image.height());
      m_textRect = QRect(bx, by + image.height() + gap, block.width(), text.height());
      break;
    default:  // picture below
      m_textRect = QRect(bx, by, block.width(), text.height());
      m_imageRect = QRect(bx + (block.width() - image.width()) / 2, by + text.height() + gap,
                          image.width(), image.height());
      break;
  }
}

void CImageButton::paintEvent(QPaintEvent*) {
  const SButtonColours& c = ButtonColours();
  QPainter p(this);
  const QRect outer = rect();
  p.fillRect(outer, c.face);
  const int shift = isDown() ? 1 : 0;
  if (HasImage()) p.drawImage(m_imageRect.topLeft() + QPoint(shift, shift), isEnabled() ? m_normal : m_disabled);
  // Text is drawn for any layout that has text, and for layout 4 only when there is no picture,
  // matching the rectangles Layout set.
  const bool withText = !m_caption.text.isEmpty() && (m_caption.layout != 4 || !HasImage());
  if (withText) {
    const int format = Qt::TextSingleLine | Qt::AlignCenter;
    const QRect at = m_textRect.translated(shift, shift);
    p.setFont(font());
    if (isEnabled()) {
      p.setPen(c.text);
      p.drawText(at, format, m_caption.text);
    } else {
      p.setPen(c.white);
      // Disabled text is embossed: a white copy one pixel down and right, then the grey text over
      // it.
      p.drawText(at.translated(1, 1), format, m_caption.text);
      p.setPen(c.greyText);
      p.drawText(at, format, m_caption.text);
    }
  }
  // While held down, a plain shadow-coloured outline replaces the raised edge.
  if (isDown()) {
    p.setPen(c.shadow);
    p.setBrush(Qt::NoBrush);
    p.drawRect(outer.adjusted(0, 0, -1, -1));
  } else {
    DrawButtonEdge(p, outer, false);
  }
  if (hasFocus()) {
    // The dotted frame is optional, but the black outer outline always marks focus.
    if (m_drawFocus) DrawFocusFrame(p, outer.adjusted(4, 4, -4, -4));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(outer.adjusted(0, 0, -1, -1));
  }
}
