#pragma once
// A flat button with settable face and text colours that can stay checked:
// the speed selector of the screen and the direction pair of the rod-move
// dialog. A press checks it (set-only) or toggles it; releasing off the button
// undoes what that press changed. Raised edges, sunken while checked or held.
//
//   CColorFaceButton high("高 速", parent);
//   high.SetSetOnly(true); high.SetDrawFocus(false);
//   high.SetFaceColors(normal, checked); high.SetTextColors(normal, checked);
//   high.SetCheck(true); high.GetCheck();   connect clicked() as for any button
// Text alignment comes from `style` (left, right or centred; top, bottom or centred).
#include <QAbstractButton>

#include "platform/color_ref.h"

class CColorFaceButton : public QAbstractButton {
  Q_OBJECT
 public:
  CColorFaceButton(const QString& caption, QWidget* parent = nullptr,
                   Qt::Alignment style = Qt::AlignCenter);

  void SetCheck(bool checked);
  bool GetCheck() const { return m_checked; }
  void SetSetOnly(bool setOnly) { m_setOnly = setOnly; }
  void SetDrawFocus(bool drawFocus) { m_drawFocus = drawFocus; }
  void SetFaceColors(ColorRef normal, ColorRef checked);
  void SetTextColors(ColorRef normal, ColorRef checked);
  void SetTexts(const QString& normal, const QString& checked);

  // The face colour the button shows now.
  QColor FaceShown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void OnPress();

  int m_format;
  QString m_normalText;
  QString m_checkedText;
  QColor m_normalTextColour;
  QColor m_checkedTextColour;
  QColor m_normalFace;
  QColor m_checkedFace;
  bool m_drawFocus = true;
  bool m_setOnly = false;
  bool m_checked = false;
  bool m_changedByPress = false;
};
