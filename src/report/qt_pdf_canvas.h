#pragma once
// The hole report's canvas on Qt's PDF writer: A4 portrait, vector text (Latin letters and digits
// in Liberation Sans, Japanese in Noto Sans CJK JP, both embedded by the writer), lines and frames
// as vector paths. Digits come from the Latin face because the CJK face shapes digits next to
// letters into glyphs the writer cannot map back to text, so the PDF's text would lose them.
// Image places get a tiny placeholder picture that CPdfImageMerge later replaces by the JPEG.
// Needs a QGuiApplication (the offscreen platform is enough).
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "report/report_canvas.h"

class CQtPdfCanvas : public IReportCanvas {
 public:
  static constexpr int kResolution = 720;  // device units per inch: 10 per point
  static constexpr const char* kLatinFamily = "Liberation Sans";
  static constexpr const char* kCjkFamily = "Noto Sans CJK JP";

  CQtPdfCanvas();
  ~CQtPdfCanvas() override;

  bool Begin(const std::string& path, const std::string& title) override;
  void NewPage() override;
  void Text(const SCanvasRect& box, const std::string& utf8, const SCanvasText& style) override;
  void Line(double x1, double y1, double x2, double y2, double widthPt, unsigned rgb) override;
  void Frame(const SCanvasRect& box, double widthPt, unsigned rgb) override;
  void Fill(const SCanvasRect& box, unsigned rgb) override;
  void Place(const SCanvasRect& box, int index) override;
  bool End() override;

 private:
  QRectF Device(const SCanvasRect& box) const;
  void Pen(double widthPt, unsigned rgb);

  std::unique_ptr<QPdfWriter> m_writer;
  std::unique_ptr<QPainter> m_painter;
  bool m_firstPage = true;
  double m_scale = kResolution / 72.0;
};
