#pragma once
// Draws the sample circle over a ring picture: a hollow circle in the circle colour and thickness.
// The geometry comes from SmplCirEllipseBox; the thin pen serves crosshairs drawn by setup dialogs.
#include <QPen>
#include <cstdint>

#include "imaging/smpl_cir_geometry.h"

class QPainter;

class CDrSmplCir {
 public:
  static constexpr int kMinThickness = 1;
  static constexpr int kMaxThickness = 9;
  static constexpr std::uint32_t kInitialColour = 0x00FFFF;  // yellow

  CDrSmplCir();
  virtual ~CDrSmplCir() = default;

  // The picture area in the target and the display point of frame column 360, row 241.
  void SetDisplay(const SmplCirRect& display, int centreX, int centreY);
  // Colour from the circle colour index (8-15; anything else is black); recreates both pens.
  void SetColour(int colourIndex);
  // Accepts 1-9, ignores anything else; with rebuild set the pens are recreated at once.
  void SetThickness(int thickness, bool rebuild);
  void Place(const SmplCirParam& param);
  void Draw(QPainter& painter) const;

  const SmplCirRect& Display() const { return m_display; }
  const SmplCirRect& EllipseBox() const { return m_box; }
  int Thickness() const { return m_thickness; }
  std::uint32_t Colour() const { return m_colour; }
  const QPen& CirclePen() const { return m_circlePen; }
  const QPen& ThinPen() const { return m_thinPen; }

 private:
  void RebuildPens();

  SmplCirRect m_display;
  int m_centreX = 0;
  int m_centreY = 0;
  int m_thickness = kMinThickness;
  std::uint32_t m_colour = kInitialColour;
  QPen m_circlePen;
  QPen m_thinPen;
  SmplCirRect m_box;
};
