#pragma once
// Rebuilds the whole developed image of a run from its record file and writes it as a JPEG:
// every whole-millimetre line as one row, the shallowest at the top, with the depth axis of
// the live view at its left. Records are read and canvas rows composed and encoded band by
// band, so memory stays the same however long the run was.
//
// The object holds its own copy of everything it uses, so an export may run on any thread.
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/gr_axis_depth.h"

class IAxisTextRenderer;
class IDevImgRowSink;
class CVorlFile;

enum class EDevImgExport {
  kOk,
  kNoPath,       // no record path (or no output path)
  kSameFile,     // the output would replace the record file itself
  kOpenFailed,   // the record file cannot be opened or its header is not understood
  kBadLayout,    // the file's pixel layout cannot describe a picture
  kNoLines,      // less than one millimetre of lines
  kTooTall,      // the canvas exceeds the JPEG limit of 65,500 pixels
  kOutOfMemory,
  kReadFailed,   // records could not be read (file shortened or unreadable)
  kWriteFailed,  // the JPEG file could not be written
};

// The configuration the export takes over from the developed-image view.
struct SDevImgExportSetup {
  CGrAxisDepth axis;  // configured: kind, style, text format, label size
  int leftMargin = 0;
  int topMargin = 8;
  int rightMargin = 8;
  int bottomMargin = 8;
};

class CDevImgExport {
 public:
  static constexpr int kMaxJpegDimension = 65500;
  static constexpr int kDefaultBandRows = 256;

  CDevImgExport(const SDevImgExportSetup& setup, IAxisTextRenderer* text);

  // Writes the picture of recordPath to jpegPath (empty: beside the record file, see
  // DefaultJpegPath). An existing file of that name is replaced; on failure no file is left
  // and an existing one stays as it was.
  EDevImgExport ExportJpeg(const std::string& recordPath, const std::string& jpegPath = {});
  // Composes the same picture into any sink.
  EDevImgExport Compose(const std::string& recordPath, IDevImgRowSink& sink);

  // The record path with its extension replaced by ".jpg"; empty for an empty path.
  static std::string DefaultJpegPath(const std::string& recordPath);

  void SetBandRows(int rows) { m_bandRows = rows > 0 ? rows : 1; }
  // Called after each band with the canvas rows done so far and in all.
  void SetProgress(std::function<void(int done, int total)> progress) { m_progress = std::move(progress); }

  // Readable reason for the last failure (empty after success); it does not name the record
  // file, which callers put in front.
  const std::string& ErrorText() const { return m_errorText; }
  // Canvas size of the last export that got as far as opening the file.
  int CanvasWidth() const { return m_canvasWidth; }
  int CanvasHeight() const { return m_canvasHeight; }
  int ImageRows() const { return m_imageRows; }

  static const char* ResultName(EDevImgExport result);

 private:
  EDevImgExport Fail(EDevImgExport result, std::string text);
  EDevImgExport ComposeOpen(CVorlFile& file, IDevImgRowSink& sink);

  SDevImgExportSetup m_setup;
  IAxisTextRenderer* m_text;
  int m_bandRows = kDefaultBandRows;
  std::function<void(int, int)> m_progress;
  std::string m_errorText;
  int m_canvasWidth = 0;
  int m_canvasHeight = 0;
  int m_imageRows = 0;
};
