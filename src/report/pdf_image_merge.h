#pragma once
// Puts JPEG files unchanged into a finished PDF. The report's PDF writer draws a small
// placeholder image where each picture goes (image number i as a picture i % 997 + 1 pixels
// wide and 1 high); this pass copies the PDF object by object and writes, in place of the
// i-th image object, an image XObject whose data is the i-th JPEG file as it is (/DCTDecode),
// then a new cross-reference table. A picture so keeps its native resolution and is encoded once.
// Works on the classic cross-reference table that Qt's writer produces; memory stays the same
// whatever the size of the document.
#include <cstdio>
#include <string>
#include <vector>

#include "report/jpeg_frame_info.h"

struct SPdfJpeg {
  std::string path;
  SJpegFrameInfo info;
};

class CPdfImageMerge {
 public:
  static constexpr int kPlaceholderWidths = 997;
  static int PlaceholderWidth(int index) { return index % kPlaceholderWidths + 1; }

  // Reads `pdfPath`, writes the merged document to `out`. False with a reason when the PDF is not
  // laid out as expected (its image objects do not match the placeholders) or I/O fails.
  [[nodiscard]] bool Merge(const std::string& pdfPath, const std::vector<SPdfJpeg>& jpegs, std::FILE* out);
  const std::string& ErrorText() const { return m_error; }

 private:
  bool Fail(std::string text);
  std::string m_error;
};
