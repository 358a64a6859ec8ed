#pragma once
// Lays out and draws the pages of a hole report on a canvas: on every page a title block (job,
// hole, operator, date and time, unit model, hole diameter, direction, depth range, page n of
// m); page 1 the summary and the notices; then the developed image in depth columns, each with
// its depth axis on the left, an azimuth scale along the top and the run's snapshots on the
// right at their depths; with picks a tadpole column between the image and the snapshots and,
// after the image pages, the picks table with a stereonet of their poles. Texts go through UiText (Japanese, or the chosen language).
#include <cstdint>
#include <vector>

#include "report/pdf_image_merge.h"
#include "report/report_canvas.h"
#include "report/report_facts.h"

class CReportPages {
 public:
  // Page geometry, points.
  static constexpr double kMargin = 28.35;          // 10 mm
  static constexpr double kTitleHeight = 80.0;
  static constexpr double kAzimuthBand = 18.0;
  static constexpr double kAxisWidth = 36.0;
  static constexpr double kImageWidth = 140.0;
  static constexpr double kLaneGap = 6.0;
  static constexpr double kSnapshotSize = 72.0;
  static constexpr double kCaptionHeight = 10.0;
  static constexpr double kTadpoleWidth = 26.0;     // the tadpole column right of the image
  static constexpr double kStereonetRadius = 120.0;
  static constexpr double kPickRowHeight = 12.0;

  CReportPages(const SReportFacts& facts, IReportCanvas& canvas) : m_facts(facts), m_canvas(canvas) {}

  // Draws every page (the canvas has begun); the JPEGs in the order their places were drawn.
  void Draw();
  const std::vector<SPdfJpeg>& Placed() const { return m_placed; }

  // Pages in all: the summary, the image pages and, with picks, the picks pages.
  static int PageCount(const SReportFacts& facts) { return facts.plan.Pages() + PickPages(facts.pickList.size()); }
  int Pages() const { return PageCount(m_facts); }
  // Pages the picks table and the stereonet take for `picks` picks (none without picks).
  static int PickPages(std::size_t picks);
  // Rows of the picks table on picks page `index` (0: the page with the stereonet).
  static int PickRowsOnPage(int index);
  // Page point of a pole on the stereonet centred at (cx, cy): lower hemisphere, equal area,
  // 0 degrees up and clockwise.
  static void PolePoint(double dipDeg, double dipDirectionDeg, double cx, double cy, double* x, double* y);

  // Where the image of column slot `slot` lies on its page.
  static SCanvasRect ImageRect(int slot);
  // The page y of `depthUm` in a column whose top edge is `columnTopUm` and length `columnUm`.
  static double DepthY(std::int64_t depthUm, std::int64_t columnTopUm, std::int64_t columnUm);
  // Depth labels: the step between two (µm) for a column of `columnUm`, and their decimals.
  static std::int64_t LabelStepUm(std::int64_t columnUm);

 private:
  void TitleBlock(int page, std::int64_t topUm, std::int64_t bottomUm);
  void Summary();
  void SnapshotList(double top);
  void Column(const SReportColumn& column, int index);
  void DepthAxis(const SReportColumn& column, const SCanvasRect& image);
  void AzimuthScale(const SCanvasRect& image);
  void Snapshots(const SReportColumn& column, int index, const SCanvasRect& image);
  void Place(const SCanvasRect& box, const std::string& path, const SJpegFrameInfo& info);
  void Tadpoles(const SReportColumn& column, int index, const SCanvasRect& image);
  void PicksPages(int firstPage);
  void Stereonet(double cx, double cy);
  static double PicksTop(int index);

  const SReportFacts& m_facts;
  IReportCanvas& m_canvas;
  std::vector<SPdfJpeg> m_placed;
};
