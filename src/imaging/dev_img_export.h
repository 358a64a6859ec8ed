#pragma once
// Rebuilds the whole developed image of a run from its record file and writes it as JPEG:
// every whole-millimetre line as one row, the shallowest at the top, with the depth axis of
// the live view at its left. Records are read and canvas rows composed and encoded band by
// band, so memory stays the same however long the run was.
//
// A run whose canvas fits the JPEG limit (lines + margins <= 65,500 rows) gives one picture,
// NNN.jpg. A longer run gives sections NNN_part01.jpg, NNN_part02.jpg ... in depth order, each
// a complete picture with its own axis and margins, consecutive ones overlapping by
// kSectionOverlapMm. All pictures are written without a name and named together only when every
// one is complete. Beside them goes the depth file NNN.json (DevImgDepthFile), named last.
//
// The object holds its own copy of everything it uses, so an export may run on any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imaging/gr_axis_depth.h"
#include "record/filled_ranges.h"
#include "record/vorl_header.h"

class IAxisTextRenderer;
class IDevImgRowSink;
class CVorlFile;

enum class EDevImgExport {
  kOk,
  kNoPath,       // no record path (or no output path)
  kSameFile,     // an output would replace the record file itself (or one output another)
  kOpenFailed,   // the record file cannot be opened or its header is not understood
  kBadLayout,    // the file's pixel layout cannot describe a picture
  kNoLines,      // less than one millimetre of lines
  kTooTall,      // Compose only: the canvas exceeds the JPEG limit of 65,500 pixels
  kOutOfMemory,
  kReadFailed,   // records could not be read (file shortened or unreadable)
  kWriteFailed,  // a picture or the depth file could not be written
};

// The configuration the export takes over from the developed-image view.
struct SDevImgExportSetup {
  CGrAxisDepth axis;  // configured: kind, style, text format, label size
  int leftMargin = 0;
  int topMargin = 8;
  int rightMargin = 8;
  int bottomMargin = 8;
};

// One picture of an export. Line rows are the canvas rows topMargin .. topMargin + lines - 1;
// canvas row y shows depth firstUm + (y - topMargin) * stepUm.
struct SDevImgPicture {
  std::string path;
  int firstLine = 0;  // first whole-millimetre line it shows, counted from the shallowest (0)
  int lines = 0;
  int width = 0;      // canvas
  int height = 0;
  int leftMargin = 0;
  int topMargin = 0;
  std::int32_t firstUm = 0;  // depth of its top line row
  std::int32_t lastUm = 0;   // depth of its bottom line row
  int stepUm = 0;
};

// What the depth file tells about the run, taken from the record file during the export.
struct SDevImgRun {
  std::string recordName;  // file name without folder
  CVorlHeader header;
  int pixelsPerLine = 0;
  int step001mm = 0;
  int wholeMmLines = 0;
  std::int32_t startUm = 0, endUm = 0, upperUm = 0, lowerUm = 0;
};

class CDevImgExport {
 public:
  static constexpr int kMaxJpegDimension = 65500;
  static constexpr int kDefaultBandRows = 256;
  static constexpr int kSectionOverlapMm = 10;

  CDevImgExport(const SDevImgExportSetup& setup, IAxisTextRenderer* text);

  // The developed-image view's configuration for labels of the given size: axis kind, style,
  // text format, short ticks, and the left margin (label band + 10).
  static SDevImgExportSetup ViewSetup(int labelWidth, int labelHeight);

  // Writes the pictures of recordPath, named after jpegPath (empty: beside the record file, see
  // DefaultJpegPath; sections put "_partNN" before its extension), and the depth file unless
  // switched off. Existing files of those names are replaced, older sections beyond the new
  // ones removed; on failure nothing new is left and existing files stay as they were.
  EDevImgExport ExportJpeg(const std::string& recordPath, const std::string& jpegPath = {});
  // Composes the one picture of a run that fits into `sink` (kTooTall for a longer run).
  EDevImgExport Compose(const std::string& recordPath, IDevImgRowSink& sink);
  // Composes every picture (one, or the sections) into the sink `sinkFor` gives for it.
  // `jpegPath` names the pictures (empty: unnamed, nothing on disk is looked at).
  EDevImgExport ComposePictures(const std::string& recordPath, const std::string& jpegPath,
                                const std::function<IDevImgRowSink*(const SDevImgPicture&)>& sinkFor);

  // The record path with its extension replaced by ".jpg"; empty for an empty path.
  static std::string DefaultJpegPath(const std::string& recordPath);
  // The depth file for a picture path: its extension replaced by ".json".
  static std::string DepthFilePath(const std::string& jpegPath);
  // Section `number` (1, 2, ...) of `count`: "_part" and the number, zero-padded to at least two
  // digits so names sort, before the extension of jpegPath.
  static std::string SectionPath(const std::string& jpegPath, int number, int count);
  // Image lines [first, first + count) of each picture for a run of `lines` whole-millimetre
  // lines at `stepUm`: one when it fits into maxLines, else balanced sections that start on whole
  // millimetres and overlap by kSectionOverlapMm.
  static std::vector<std::pair<int, int>> PlanPictures(int lines, int stepUm, int maxLines);

  void SetBandRows(int rows) { m_bandRows = rows > 0 ? rows : 1; }
  void SetDepthFile(bool on) { m_depthFile = on; }
  // A JSON array the depth file carries under "picks" (empty: no such key). Made by the caller:
  // the export itself knows nothing of picking.
  void SetDepthFilePicks(std::string picksJson) { m_picksJson = std::move(picksJson); }
  // The run's filled lines and unwritten records, for "filled_ranges" (an empty list: the run
  // filled none) and "lost_records". Without them the two keys of the depth file already beside
  // the record file are kept, since the record file alone cannot tell a copy from a line nor
  // count what never reached it (vorlx export, recovery of a run cut short).
  void SetRunLosses(std::optional<SRunLosses> losses) { m_losses = std::move(losses); }
  // Called after each band with the canvas rows done so far and in all, over all pictures.
  void SetProgress(std::function<void(int done, int total)> progress) { m_progress = std::move(progress); }

  // Readable reason for the last failure (empty after success); it does not name the record
  // file, which callers put in front.
  const std::string& ErrorText() const { return m_errorText; }
  // The path a kWriteFailed was about (empty otherwise).
  const std::string& FailedPath() const { return m_failedPath; }
  // Pictures of the last export that got as far as opening the file (written ones after kOk).
  const std::vector<SDevImgPicture>& Pictures() const { return m_pictures; }
  const SDevImgRun& Run() const { return m_run; }
  // The depth file written after the last kOk (empty when switched off).
  const std::string& DepthFile() const { return m_depthFilePath; }
  // Canvas of the last single picture (the whole run's size when it did not fit).
  int CanvasWidth() const { return m_canvasWidth; }
  int CanvasHeight() const { return m_canvasHeight; }
  int ImageRows() const { return m_imageRows; }

  static const char* ResultName(EDevImgExport result);

 private:
  EDevImgExport Fail(EDevImgExport result, std::string text, std::string path = {});
  // The "filled_ranges" array (empty: no key) and the "lost_records" count the depth file gets.
  std::pair<std::string, std::optional<std::int64_t>> LossesFor(const std::string& recordPath) const;
  EDevImgExport Plan(CVorlFile& file, const std::string& recordPath, const std::string& jpegPath);
  EDevImgExport ComposeOne(CVorlFile& file, const SDevImgPicture& picture, IDevImgRowSink& sink,
                           int progressBase, int progressTotal);

  SDevImgExportSetup m_setup;
  IAxisTextRenderer* m_text;
  int m_bandRows = kDefaultBandRows;
  bool m_depthFile = true;
  std::string m_picksJson;
  std::optional<SRunLosses> m_losses;
  bool m_singleOnly = false;
  std::function<void(int, int)> m_progress;
  std::string m_errorText;
  std::string m_failedPath;
  std::vector<SDevImgPicture> m_pictures;
  SDevImgRun m_run;
  std::string m_depthFilePath;
  int m_canvasWidth = 0;
  int m_canvasHeight = 0;
  int m_imageRows = 0;
};

// True when the record file already has its pictures: NNN.jpg, or the first section
// NNN_part01.jpg (sections are named last to first, so the first one means all of them), beside
// it under the default names. For a start-up check that decides whether a run still needs its
// export; safe on any thread.
bool HasExportedPictures(const std::string& recordPath);
