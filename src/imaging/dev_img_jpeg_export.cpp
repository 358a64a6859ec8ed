#include "imaging/dev_img_jpeg_export.h"

namespace {
// A font object of its own: copies of a QFont share their private part, and its cached font
// engine would otherwise be handed between the UI thread and the export's thread.
QFont IndependentCopy(const QFont& font) {
  QFont copy;
  copy.fromString(font.toString());
  return copy;
}
}  // namespace

CDevImgJpegExport::CDevImgJpegExport(const SDevImgExportSetup& setup, const QFont& labelFont)
    : m_text(IndependentCopy(labelFont)), m_export(setup, &m_text) {}

EDevImgExport CDevImgJpegExport::Run(const std::string& recordPath, const std::string& jpegPath) {
  return m_export.ExportJpeg(recordPath, jpegPath);
}
