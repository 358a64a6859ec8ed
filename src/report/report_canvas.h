#pragma once
// The drawing surface of a hole report: A4 pages in points (1/72 inch), origin at the top left
// of the page, y downward. The report lays out every mark itself and hands the surface only
// text, lines and image places, so the layout needs no toolkit and can be checked without one.
// The PDF surface (Qt's PDF writer) lives where Qt is allowed.
//
// Images are not drawn by the surface: Place() reserves a rectangle for image number `index`
// (0, 1, 2 ... in the order they are placed), and the finished document gets the JPEG data put
// in unchanged afterwards (CPdfImageMerge), so pictures keep their native resolution and are
// never encoded twice.
#include <string>

struct SCanvasRect {
  double x = 0, y = 0, w = 0, h = 0;
};

enum class ECanvasAlign { kLeft, kCentre, kRight };

struct SCanvasText {
  double sizePt = 9.0;
  bool bold = false;
  ECanvasAlign align = ECanvasAlign::kLeft;
  unsigned rgb = 0x000000;
};

class IReportCanvas {
 public:
  static constexpr double kPageWidth = 595.276;   // A4, points
  static constexpr double kPageHeight = 841.89;

  virtual ~IReportCanvas() = default;
  // Starts the document at `path` (a working file; the report names the result itself).
  [[nodiscard]] virtual bool Begin(const std::string& path, const std::string& title) = 0;
  virtual void NewPage() = 0;
  // Text in UTF-8, vertically centred in `box`, cut short with an ellipsis when it does not fit.
  virtual void Text(const SCanvasRect& box, const std::string& utf8, const SCanvasText& style) = 0;
  virtual void Line(double x1, double y1, double x2, double y2, double widthPt, unsigned rgb = 0) = 0;
  virtual void Frame(const SCanvasRect& box, double widthPt, unsigned rgb = 0) = 0;
  virtual void Fill(const SCanvasRect& box, unsigned rgb) = 0;
  virtual void Place(const SCanvasRect& box, int index) = 0;
  // Ends the document; false when the writer failed.
  [[nodiscard]] virtual bool End() = 0;
};
