#pragma once
// The developed-image area of the main view: the scrolling strip of the newest lines with
// the depth axis at its left, composed off-screen and copied to the view in one piece; and
// the JPEG export of a whole run from its record file.
#include <QFont>
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "imaging/axis_label_font.h"
#include "imaging/dev_img_export.h"
#include "imaging/dib_thr_drift_image.h"
#include "imaging/gr_axis_depth.h"

class QPainter;
class QWidget;

class CVwProjImg {
 public:
  static constexpr int kMargin = 8;  // top, right and bottom
  static constexpr int kLabelFontPixels = CAxisLabelFont::kPixelSize;  // Arial 15 points at 96 dpi

  // Handed over by the measurement run before StartRun. Depths in micrometres.
  struct SRunQuantities {
    int linePitch = 250;
    bool shallower = false;
    int startDepth = 0;
    double rotationAngle = 0.0;
  };

  CVwProjImg();
  virtual ~CVwProjImg();
  CVwProjImg(const CVwProjImg&) = delete;
  CVwProjImg& operator=(const CVwProjImg&) = delete;

  // Font, axis style and margins. The view may be null (no window, e.g. in vorlx).
  void Init(QWidget* view);
  void SetIdleAxis(bool on) { m_idleAxis = on; }
  // area: in view coordinates. width: pixels per line; depthPerRow: micrometres.
  // False when the strip's picture could not be made (nothing is drawn in it then).
  [[nodiscard]] bool Layout(const QRect& area, int width, int depthPerRow);
  void SetRunQuantities(const SRunQuantities& run) { m_run = run; }
  const SRunQuantities& RunQuantities() const { return m_run; }
  // Empties the strip and sets the depth window for the run's start; returns the strip span.
  int StartRun();
  void FollowDepth(int depth);
  void UpdateAxis();
  // Full repaint; active while a measurement run is going.
  void Draw(QPainter& dc, bool active);
  // Repaint during a run after lines were added.
  void Refresh(QPainter& dc);

  // The whole developed image of a record file as a JPEG beside it. UI thread (reads the
  // view's configuration); for another thread take ExportSetup() and LabelFont() here and
  // run a CDevImgJpegExport there.
  bool ExportJpeg(const char* recordPath);
  EDevImgExport ExportJpeg(const std::string& recordPath, const std::string& jpegPath,
                           std::string* reason) const;
  SDevImgExportSetup ExportSetup() const;
  QFont LabelFont() const { return m_font; }

  // A planar feature found during the run, drawn over the strip as its sinusoid:
  // depth(x) = centreUm + heightMm / 2 x cos(x x 360 / width - phaseDeg). StartRun clears them;
  // the newest kMaxTraces are kept.
  struct STrace {
    double centreUm = 0;
    double heightMm = 0;
    double phaseDeg = 0;
    bool fracture = false;
  };
  static constexpr std::size_t kMaxTraces = 64;
  static constexpr uint32_t kFractureTraceRgb = 0xFFE040;
  static constexpr uint32_t kBoundaryTraceRgb = 0x40E0FF;
  void AddTrace(const STrace& trace);
  const std::vector<STrace>& Traces() const { return m_traces; }

  CDIBThrDriftImage& DriftImage() { return m_drift; }
  const CGrAxisDepth& Axis() const { return m_axis; }
  const QImage& Surface() const { return m_surface; }
  QRect Area() const { return m_area; }
  // Strip and axis band in area coordinates.
  QRect StripRect() const { return m_strip; }
  QRect AxisBand() const { return m_axisBand; }
  int LeftMargin() const { return m_leftMargin; }
  int TopDepth() const { return m_topDepth; }
  int BottomDepth() const { return m_bottomDepth; }
  int DepthPerRow() const { return m_depthPerRow; }
  int StripSpan() const { return m_stripSpan; }

 private:
  void Compose(bool active, bool axisBandOnly);
  void DrawAxis();
  void FillSurface(const QRect& rect, uint32_t rgb);
  void DrawTraces();

  QImage m_surface;  // off-screen picture of the whole area (blue-green-red rows)
  QFont m_font;
  CDIBThrDriftImage m_drift;
  CGrAxisDepth m_axis;
  QRect m_area;
  QRect m_strip;
  QRect m_axisBand;
  int m_leftMargin = kMargin;
  int m_width = 720;
  int m_depthPerRow = 250;
  int m_topDepth = 0;
  int m_bottomDepth = 0;
  int m_stripSpan = 0;
  SRunQuantities m_run;
  bool m_idleAxis = false;
  std::vector<STrace> m_traces;
};
