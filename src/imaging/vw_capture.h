#pragma once
// The live ring-image view: the newest frame as a 640 x 482 ring bitmap, of which the centre 482
// columns are composed into a 482 x 482 square, optionally with the sample circle, and shown at the
// view's position or copied for a snapshot file.
#include <QRect>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/crt_dib_section.h"
#include "imaging/di_bitmap.h"
#include "imaging/dr_smpl_cir.h"
#include "imaging/smpl_cir_geometry.h"

class QPainter;

class CVwCapture {
 public:
  static constexpr int kSquareSize = 482;
  static constexpr int kFirstShownColumn = 79;  // ring columns 79-560 are shown
  static constexpr std::uint32_t kIdleColour = 0x808080;

  CVwCapture() = default;
  virtual ~CVwCapture() = default;

  // Places the square at (x, y), creates the square and the ring bitmap (black) and sets up the
  // circle from the unit's record and colour index. False when an image could not be created (the
  // view then draws nothing for it).
  bool Init(int x, int y, const SmplCirParam& circle, int colourIndex);
  // Display rectangle (0, 0, 482, 482), centre point (241, 241), colour and geometry from the unit.
  void SetupCircle(const SmplCirParam& circle, int colourIndex);

  // Converts a captured frame into the ring bitmap (see FrameToRingBitmap).
  bool ConvertFrame(std::span<const std::uint8_t> frame);

  void Compose();
  // Not live: the square's place filled with the idle grey. Live: composed and copied there.
  void Draw(QPainter& painter, bool live);
  // Composes the square and returns a copy of it; null while there is no image.
  std::unique_ptr<RDIBitmap> CopySquare();

  void SetCircleVisible(bool visible) { m_circleVisible = visible; }
  bool CircleVisible() const { return m_circleVisible; }
  CDrSmplCir& Circle() { return m_circle; }
  const CDrSmplCir& Circle() const { return m_circle; }
  RDIBitmap& RingBitmap() { return m_ring; }
  const CCrtDIBSection& Square() const { return m_square; }
  QRect DestRect() const { return m_dest; }

 private:
  CCrtDIBSection m_square;
  QRect m_dest;
  RDIBitmap m_ring;
  CDrSmplCir m_circle;
  bool m_circleVisible = false;
};
