#include "imaging/dev_img_jpeg_export.h"

CDevImgJpegExport::CDevImgJpegExport(const SDevImgExportSetup& setup, const QFont& labelFont)
    : m_text(labelFont), m_export(setup, &m_text) {}

EDevImgExport CDevImgJpegExport::Run(const std::string& recordPath, const std::string& jpegPath) {
  return m_export.ExportJpeg(recordPath, jpegPath);
}
