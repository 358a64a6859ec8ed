#pragma once
// A small push button showing a picture of the program's art, optionally with
// its caption beside it: edit, confirm, depth-zero and precise-move buttons of
// the screen, the circle move and size buttons of the scan setup.
//
//   CImageButton pencil("PENCIL", parent);        // picture only
//   CImageButton edit("PENCIL,R,Edit", parent);   // pencil right of the text "Edit"
// Caption: NAME, or NAME,X,TEXT with X = L (picture left of the text), R (right),
// U (above), D (below); any other form is picture only. The pictures are
// NAME_G / NAME_GM (normal and its mask) and NAME_X / NAME_XM (grey, disabled);
// without them the button shows its text only. Geometry is the caller's.
#include <QAbstractButton>
#include <QImage>

struct SImageCaption {
  QString image;
  int layout = 4;  // 0 picture left, 1 right, 2 above, 3 below, 4 picture only
  QString text;
  bool operator==(const SImageCaption&) const = default;
};

class CImageButton : public QAbstractButton {
  Q_OBJECT
 public:
  CImageButton(const QString& caption, QWidget* parent = nullptr,
               Qt::Alignment style = Qt::AlignCenter);

  static SImageCaption ParseCaption(const QString& caption);

  void SetDrawFocus(bool drawFocus) { m_drawFocus = drawFocus; }
  bool HasImage() const { return !m_normal.isNull(); }
  const SImageCaption& Caption() const { return m_caption; }
  // Where the picture and the text go when not held down.
  QRect ImageRect() const { return m_imageRect; }
  QRect TextRect() const { return m_textRect; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Layout();

  SImageCaption m_caption;
  Qt::Alignment m_style;
  QImage m_normal;    // picture over the button face
  QImage m_disabled;
  QRect m_imageRect;
  QRect m_textRect;
  bool m_drawFocus = true;
};
