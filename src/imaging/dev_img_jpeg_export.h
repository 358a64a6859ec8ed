#pragma once
// The developed-image export with the view's label font: everything it needs is copied in,
// so it can run on a worker thread while the UI keeps going.
#include <functional>
#include <string>

#include <QFont>

#include "imaging/dev_img_export.h"
#include "imaging/qt_axis_text_renderer.h"

class CDevImgJpegExport {
 public:
  CDevImgJpegExport(const SDevImgExportSetup& setup, const QFont& labelFont);

  // jpegPath empty: beside the record file with the extension ".jpg".
  EDevImgExport Run(const std::string& recordPath, const std::string& jpegPath = {});
  void SetProgress(std::function<void(int done, int total)> progress) { m_export.SetProgress(std::move(progress)); }
  const std::string& ErrorText() const { return m_export.ErrorText(); }
  CDevImgExport& Export() { return m_export; }

 private:
  CQtAxisTextRenderer m_text;
  CDevImgExport m_export;
};
