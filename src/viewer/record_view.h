#pragma once
// The developed image of one record file, scrolled and zoomed: the depth axis of the export at
// its left, the image drawn from tiles that a thread of their own makes when a paint lacks them
// (a placeholder until then), the filled ranges marked in the margin at its right and the run's
// snapshots as thumbnails at their depths. Keys: arrows, Page Up/Down,
// Home/End; the wheel and the scroll bars.
#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

#include "imaging/dev_img_export.h"
#include "picking/plane_pick.h"
#include "viewer/depth_file_fills.h"
#include "viewer/record_lines.h"
#include "viewer/record_tiles.h"
#include "viewer/run_snapshots.h"
#include "viewer/tile_maker.h"
#include "viewer/view_scale.h"

class CRecordView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr std::size_t kTileBudgetBytes = 24u * 1024 * 1024;
  static constexpr int kMargin = 8;          // above and below the image, as in the export
  static constexpr int kFillStrip = 8;       // the margin that marks filled ranges
  static constexpr int kThumbWidth = 96;
  static constexpr int kThumbHeight = 96;

  explicit CRecordView(CRecordLines& lines, QWidget* parent = nullptr);
  ~CRecordView() override;

  void SetZoom(EViewZoom zoom);
  EViewZoom Zoom() const { return m_zoom; }
  const SViewScale& Scale() const { return m_scale; }
  void SetSnapshots(std::vector<SViewerSnapshot> snapshots);
  void SetFills(SViewerDepthFills fills);
  // Planar features drawn as their sinusoids over the image (fractures yellow, boundaries cyan).
  void SetPicks(std::vector<SPlanePick> picks);
  const std::vector<SPlanePick>& Picks() const { return m_picks; }
  // Viewport y of the trace of `pick` at image column `column` (its centre).
  double PickTraceY(const SPlanePick& pick, double column) const;
  // Rows or header changed (the file grew): scroll range again, stay at the newest end when the
  // view was there.
  void LinesChanged();

  // Scrolls so that depthUm is at the top of the viewport; false when outside the run.
  bool GoToDepth(std::int64_t depthUm);
  // Depth and image column under viewport point p; false outside the image.
  bool DepthAt(const QPoint& p, std::int64_t* depthUm, double* column) const;
  // Viewport y of the top of image row `row`.
  double RowToY(double row) const;
  // Depth at the top and the bottom of the viewport.
  std::int64_t TopDepthUm() const;
  std::int64_t BottomDepthUm() const;
  // The picture of the viewport once every tile it shows is made (for the PNG export).
  QImage VisibleImage();
  // Waits (the event loop running) until the viewport lacks no tile; false after timeoutMs.
  bool SettleTiles(int timeoutMs = 5000);
  // Tiles the last paint lacked (drawn as placeholders until their thread has made them).
  int MissingTiles() const { return m_missing; }
  // Why the last tile that could not be made failed (empty when none failed).
  const std::string& TileError() const { return m_tileError; }
  QRect ImageRect() const;  // where the image lies in the viewport
  const CRecordTiles& Tiles() const { return m_tiles; }
  const std::vector<QRect>& ThumbRects() const { return m_thumbRects; }
  const std::vector<SViewerSnapshot>& Snapshots() const { return m_snapshots; }
  int LeftMargin() const { return m_setup.leftMargin; }

 signals:
  void CursorMoved(const QString& readout);
  void SnapshotClicked(const QString& path);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void UpdateScale();
  void Rescale();
  void UpdateRanges();
  int ImageRoom() const;
  void PaintImage(QPainter& painter, const QRect& image);
  void PaintAxis(QPainter& painter, const QRect& image);
  void PaintFills(QPainter& painter, const QRect& image);
  void PaintSnapshots(QPainter& painter, const QRect& image);
  void PaintPicks(QPainter& painter, const QRect& image);
  QImage Thumbnail(const QString& path);
  void TakeReadyTiles();

  CRecordLines& m_lines;
  CRecordTiles m_tiles;
  SDevImgExportSetup m_setup;
  QFont m_labelFont;
  EViewZoom m_zoom = EViewZoom::kFitWidth;
  SViewScale m_scale;
  std::vector<SViewerSnapshot> m_snapshots;
  std::vector<QRect> m_thumbRects;
  QHash<QString, QImage> m_thumbs;
  SViewerDepthFills m_fills;
  std::vector<SPlanePick> m_picks;
  QImage m_axisSurface;
  int m_missing = 0;
  std::string m_tileError;
  std::unique_ptr<CTileMaker> m_maker;  // last: its thread ends before the rest goes
};
