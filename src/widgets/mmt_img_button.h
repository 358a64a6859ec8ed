#pragma once
// A large touch button shown as a picture: normal, pressed (exactly while the
// finger or left mouse button is held on it) and grey when disabled. It clicks
// when released over it, never on press, never when dragged off first, and has
// no auto-repeat. It takes no keyboard focus, so keys always reach the screen.
//
//   CMmtImgButton button(parent);
//   button.AttachSprites(x, y, art::kRaise);  // moves it to (x, y), takes the picture's size
//   connect(&button, &QAbstractButton::clicked, ...);
//   IsReady(): all three pictures loaded; an unready button keeps its geometry and draws nothing.
#include <QAbstractButton>

#include "widgets/art.h"
#include "widgets/sprite_draw.h"

class CMmtImgButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CMmtImgButton(QWidget* parent = nullptr);

  bool AttachSprites(int x, int y, const QString& normalImage, const QString& normalMask,
                     const QString& pressedImage, const QString& pressedMask,
                     const QString& disabledImage, const QString& disabledMask);
  bool AttachSprites(int x, int y, const SMmtArt& pictures);

  bool IsReady() const { return m_ready; }
  // True while shown pressed.
  bool IsPressedShown() const { return m_pressed && isDown(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CSpriteDraw m_normal;
  CSpriteDraw m_pressedPicture;
  CSpriteDraw m_disabled;
  bool m_ready = false;
  bool m_pressed = false;  // the left button went down on the enabled button
};
