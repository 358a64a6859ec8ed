/*
 * Turns a record file into one or more JPEG pictures of its lines, with a depth axis in the left
 * margin, plus the depth file that registers those pictures to depth. ComposePictures opens the
 * record and calls Plan, which checks the pixel layout, sizes the canvas, cuts the run into
 * overlapping sections and checks the output names. ComposeOne then builds each picture band by
 * band and passes the bands to the sink through a CBandHandOver. ExportJpeg gives the JPEG files
 * and the depth file their final names only after every picture is complete, while Compose runs
 * the same path for one picture into a caller's sink. Fail keeps the error text and the failing
 * path of the last run in members.
 */
#include "imaging/dev_img_export.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <regex>
#include <system_error>

#include "imaging/axis_canvas.h"
#include "imaging/band_hand_over.h"
#include "imaging/band_axis_canvas.h"
#include "imaging/dev_img_depth_file.h"
#include "imaging/dev_img_row_sink.h"
#include "imaging/dib_bmp_file_jpeg.h"
#include "imaging/pending_file.h"
#include "record/vorl_file.h"

namespace fs = std::filesystem;

namespace {

// Encodes a picture to a file that stays without its name until Commit.
class CJpegRowSink : public IDevImgRowSink {
 public:
  explicit CJpegRowSink(std::string path) : m_path(std::move(path)) {}
  bool Begin(int width, int height) override { return m_jpeg.Begin(width, height, m_path.c_str()); }
  bool WriteRows(const uint8_t* rows, std::ptrdiff_t stride, int count) override {
    return m_jpeg.WriteRows(rows, stride, count);
  }
  bool Finish() override { return m_jpeg.Complete(); }
  void Abort() override { m_jpeg.Abort(); }
  std::string ErrorText() const override { return m_jpeg.LastErrorText(); }
  // Called by ExportJpeg only after every picture has been composed and finished; until then the
  // encoded file keeps no final name.
  bool Commit() { return m_jpeg.Commit(); }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  RDIBmpFileJpeg m_jpeg;
};

// fs::equivalent only reports true for existing files, so outputs not yet created are compared as
// normalized absolute paths, or as normalized given paths when making them absolute fails;
// "a/../b.jpg" and "b.jpg" then match.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  std::error_code eca, ecb;
  const fs::path na = fs::absolute(a, eca), nb = fs::absolute(b, ecb);
  if (eca || ecb) return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
  return na.lexically_normal() == nb.lexically_normal();
}

// Keeps 64-bit sizes inside int so the sizes stored in Plan stay defined even for a canvas the
// checks then reject.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// "NNN_part" + digits + extension, for sections of jpegPath; the number, or 0 for other names.
int SectionNumberOf(const std::string& name, const std::string& jpegPath) {
  // For jpegPath "run.jpg", "run_part03.jpg" gives 3; "run_part.jpg" gives 0 because the name must
  // be longer than stem plus extension, and "run_part3a.jpg" gives 0 because of the letter.
  const fs::path p(jpegPath);
  const std::string stem = p.stem().string() + "_part", ext = p.extension().string();
  if (name.size() <= stem.size() + ext.size() || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
    return 0;
  const std::string digits = name.substr(stem.size(), name.size() - stem.size() - ext.size());
  // At most six digits keep std::stoi inside the int range; "run_part00.jpg" yields 0 and so never
  // counts as a section.
  if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

// Sections of an earlier export that the new set does not have any more.
void RemoveOldSections(const std::string& jpegPath, int keep) {
  const std::string folder = PendingFolderOf(jpegPath);
  std::error_code ec;
  // An empty folder part means the current directory; a folder that cannot be read sets ec and the
  // loop visits nothing.
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::string name = entry.path().filename().string();
    const int number = SectionNumberOf(name, jpegPath);
    // Only numbers above keep go: a new export of 3 sections removes run_part04.jpg and higher,
    // left by an earlier export of 5.
    if (number > keep && entry.is_regular_file(ec)) fs::remove(entry.path(), ec);
  }
}

}  // namespace

CDevImgExport::CDevImgExport(const SDevImgExportSetup& setup, IAxisTextRenderer* text)
    : m_setup(setup), m_text(text) {}

SDevImgExportSetup CDevImgExport::ViewSetup(int labelWidth, int labelHeight) {
  SDevImgExportSetup setup;
  setup.axis.SetKind(0, 0);
  setup.axis.SetStyle(3, 4, 2);
  setup.axis.SetTextFormat(kAxisTextRight | kAxisTextVCenter | kAxisTextSingleLine | kAxisTextNoClip |
                           kAxisTextNoPrefix);
  setup.axis.SetLabelSize(labelWidth, labelHeight);
  setup.axis.SetShortTicks(true);
  // Laid out once on any plot only to learn the width of the label band.
  setup.axis.Layout({100, 100, 460, 600});
  setup.leftMargin = setup.axis.LabelBand().Width() + 10;
  return setup;
}

std::string CDevImgExport::DefaultJpegPath(const std::string& recordPath) {
  if (recordPath.empty()) return {};
  fs::path p(recordPath);
  p.replace_extension(".jpg");
  return p.string();
}

std::string CDevImgExport::DepthFilePath(const std::string& jpegPath) {
  if (jpegPath.empty()) return {};
  fs::path p(jpegPath);
  p.replace_extension(".json");
  return p.string();
}

std::string CDevImgExport::SectionPath(const std::string& jpegPath, int number, int count) {
  // The number is zero-padded to the digit count of count, but never to fewer than two digits: for
  // "run.jpg", count 5 and number 3 give "run_part03.jpg", count 120 gives "run_part003.jpg".
  const int width = std::max<int>(2, static_cast<int>(std::to_string(std::max(count, 1)).size()));
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  fs::path p(jpegPath);
  const std::string ext = p.extension().string();
  p.replace_filename(p.stem().string() + "_part" + digits + ext);
  return p.string();
}

std::vector<std::pair<int, int>> CDevImgExport::PlanPictures(int lines, int stepUm, int maxLines) {
  if (lines <= 0) return {};
  // A run that fits, or one with no usable step, stays a single picture of all lines.
  if (lines <= maxLines || stepUm <= 0) return {{0, lines}};
  // Sections start on whole millimetres: multiples of the lines in one millimetre.
  const int unit = stepUm < 1000 ? 1000 / stepUm : 1;
  const int64_t unitUm = int64_t{unit} * stepUm;
  // The overlap in lines is kSectionOverlapMm rounded up to whole units: taking 5 mm for the
  // example, step 250 gives unitUm 1000, so 5 units and 20 lines.
  const int overlap = static_cast<int>((int64_t{kSectionOverlapMm} * 1000 + unitUm - 1) / unitUm) * unit;
  // Rounded down to whole units, so every section except the last covers whole millimetres.
  const int maxRows = maxLines - maxLines % unit;
  // A section could not get past its own overlap; the empty plan makes Plan fail with kTooTall.
  if (maxRows <= overlap) return {};
  const int64_t count = (int64_t{lines} - overlap + (maxRows - overlap) - 1) / (maxRows - overlap);
  std::vector<std::pair<int, int>> plan;
  int64_t start = 0;
  for (int64_t left = count; left > 1; --left) {
    // Share what is left evenly; rounding up to whole millimetres keeps the rest coverable.
    const int64_t rest = lines - start + (left - 1) * overlap;
    // For the first of 2 sections in that example, rest is 100000 + 20 = 100020 and the share is
    // 50010, which rounds up to 50012 with unit 4 and stays under maxRows.
    int64_t length = (rest + left - 1) / left;
    length = std::min<int64_t>((length + unit - 1) / unit * unit, maxRows);
    plan.emplace_back(static_cast<int>(start), static_cast<int>(length));
    start += length - overlap;
  }
  // The last section takes whatever remains and ends at the run's last line: 100000 - (50012 - 20)
  // = 50008 lines in the example.
  plan.emplace_back(static_cast<int>(start), static_cast<int>(lines - start));
  return plan;
}

const char* CDevImgExport::ResultName(EDevImgExport result) {
  switch (result) {
    case EDevImgExport::kOk: return "ok";
    case EDevImgExport::kNoPath: return "no path";
    case EDevImgExport::kSameFile: return "output is the record file";
    case EDevImgExport::kOpenFailed: return "cannot open record file";
    case EDevImgExport::kBadLayout: return "unusable pixel layout";
    case EDevImgExport::kNoLines: return "less than one millimetre of lines";
    case EDevImgExport::kTooTall: return "image too tall for JPEG";
    case EDevImgExport::kOutOfMemory: return "out of memory";
    case EDevImgExport::kReadFailed: return "cannot read records";
    case EDevImgExport::kWriteFailed: return "cannot write JPEG";
  }
  return "unknown";
}

// Returns result unchanged so call sites can write return Fail(...); the text and path stay for
// the caller to read.
EDevImgExport CDevImgExport::Fail(EDevImgExport result, std::string text, std::string path) {
  m_errorText = std::move(text);
  m_failedPath = std::move(path);
  return result;
}

EDevImgExport CDevImgExport::ExportJpeg(const std::string& recordPath, const std::string& jpegPath) {
  m_depthFilePath.clear();
  // Without a jpegPath the record's name with the extension .jpg is used.
  const std::string out = jpegPath.empty() ? DefaultJpegPath(recordPath) : jpegPath;
  if (recordPath.empty() || out.empty()) return Fail(EDevImgExport::kNoPath, "no record file given");

  std::vector<std::unique_ptr<CJpegRowSink>> sinks;
  // One sink per picture, made when ComposePictures reaches that picture; the vector keeps each
  // sink until it is committed.
  const EDevImgExport composed = ComposePictures(recordPath, out, [&](const SDevImgPicture& picture) {
    sinks.push_back(std::make_unique<CJpegRowSink>(picture.path));
    return sinks.back().get();
  });
  if (composed != EDevImgExport::kOk) return composed;  // unfinished pictures vanish with their sinks

  // Every picture is complete; the depth file is made complete too before anything is named.
  CPendingFile depth;
  const std::string depthPath = DepthFilePath(out);
  if (m_depthFile) {
    std::string reason;
    // Filled ranges and the lost-record count come either from losses given to this export or from
    // an earlier depth file of the record.
    const auto [filledJson, lostRecords] = LossesFor(recordPath);
    const std::string text = DevImgDepthFileText(m_run, m_pictures, m_picksJson, filledJson, lostRecords);
    if (!depth.Open(depthPath, &reason) ||
        std::fwrite(text.data(), 1, text.size(), depth.Stream()) != text.size() || !depth.Complete(&reason))
      return Fail(EDevImgExport::kWriteFailed, reason.empty() ? "cannot write" : reason, depthPath);
  }
  // Last section first: once the first one has its name, all have.
  for (auto it = sinks.rbegin(); it != sinks.rend(); ++it) {
    if (!(*it)->Commit()) return Fail(EDevImgExport::kWriteFailed, (*it)->ErrorText(), (*it)->Path());
  }
  // A single picture passes 0, so every section file of an earlier multi-picture export under this
  // name is removed.
  RemoveOldSections(out, sinks.size() > 1 ? static_cast<int>(sinks.size()) : 0);
  if (m_depthFile) {
    std::string reason;
    // The depth file gets its name last, after all the pictures it describes.
    if (!depth.Commit(&reason)) return Fail(EDevImgExport::kWriteFailed, reason, depthPath);
    m_depthFilePath = depthPath;
  }
  return EDevImgExport::kOk;
}

std::pair<std::string, std::optional<std::int64_t>> CDevImgExport::LossesFor(const std::string& recordPath) const {
  if (m_losses) {
    // A direction letter 'U' makes the sign -1 for turning filled records into depths.
    const int sign = m_run.header.m_direction == 'U' ? -1 : 1;
    return {FilledRangesJson(FilledDepthsOf(m_losses->filled, m_run.startUm, std::int64_t{m_run.step001mm} * 10, sign)),
            m_losses->lostRecords};
  }
  // Without losses given, the values from the depth file beside the default JPEG are carried over;
  // when that file cannot be read, the text is empty and no count is written.
  const std::optional<std::string> text = ReadDepthFileText(DepthFilePath(DefaultJpegPath(recordPath)));
  if (!text) return {};
  const std::optional<std::vector<SFilledDepths>> kept = ParseFilledRanges(*text);
  return {kept ? FilledRangesJson(*kept) : std::string(), ParseLostRecords(*text)};
}

EDevImgExport CDevImgExport::Compose(const std::string& recordPath, IDevImgRowSink& sink) {
  // Set only for this call, so that Plan refuses a run needing more than one picture, since a
  // single caller sink cannot take sections.
  m_singleOnly = true;
  const EDevImgExport result = ComposePictures(recordPath, {}, [&](const SDevImgPicture&) { return &sink; });
  m_singleOnly = false;
  return result;
}

EDevImgExport CDevImgExport::ComposePictures(
    const std::string& recordPath, const std::string& jpegPath,
    const std::function<IDevImgRowSink*(const SDevImgPicture&)>& sinkFor) {
  // State from the previous run is cleared first, so a failure leaves no stale pictures, run
  // values or sizes behind.
  m_errorText.clear();
  m_failedPath.clear();
  m_pictures.clear();
  m_run = {};
  m_canvasWidth = m_canvasHeight = m_imageRows = 0;
  if (recordPath.empty()) return Fail(EDevImgExport::kNoPath, "no record file given");
  CVorlFile file;
  if (!file.Open(recordPath)) return Fail(EDevImgExport::kOpenFailed, file.FailureText());
  const EDevImgExport planned = Plan(file, recordPath, jpegPath);
  if (planned != EDevImgExport::kOk) return planned;

  // Progress runs once from 0 to the sum of all picture heights, however many sections there are.
  int total = 0;
  for (const SDevImgPicture& picture : m_pictures) total += picture.height;
  int done = 0;
  for (const SDevImgPicture& picture : m_pictures) {
    IDevImgRowSink* sink = sinkFor(picture);
    if (!sink) return Fail(EDevImgExport::kWriteFailed, "no output", picture.path);
    const EDevImgExport result = ComposeOne(file, picture, *sink, done, total);
    if (result != EDevImgExport::kOk) return result;
    done += picture.height;
  }
  return EDevImgExport::kOk;
}

EDevImgExport CDevImgExport::Plan(CVorlFile& file, const std::string& recordPath, const std::string& jpegPath) {
  const int pixels = file.PixelsPerLine();
  // Only 3 bytes per pixel are accepted, with records of exactly the depth tag plus one line of
  // pixels; the copy loop in ComposeOne depends on this layout.
  if (pixels <= 0 || file.BytesPerPixel() != 3 || file.RecordSize() != kVorlDepthTagBytes + pixels * 3 ||
      pixels > kMaxJpegDimension)
    return Fail(EDevImgExport::kBadLayout, "the record file's pixel layout (" + std::to_string(pixels) +
                                               " pixels of " + std::to_string(file.BytesPerPixel()) +
                                               " bytes) cannot be shown");
  const int lines = file.WholeMmLines();
  if (lines <= 0)
    return Fail(EDevImgExport::kNoLines, "the record file holds less than one millimetre of lines");

  const int left = m_setup.leftMargin, top = m_setup.topMargin;
  const int64_t width = int64_t{pixels} + left + m_setup.rightMargin;
  const int64_t margins = int64_t{top} + m_setup.bottomMargin;
  m_imageRows = lines;
  m_canvasWidth = ClampToInt(width);
  m_canvasHeight = ClampToInt(lines + margins);
  // The line count is not checked here, because tall runs are cut into pictures; only the width
  // and the margins alone can make every picture too large.
  if (width > kMaxJpegDimension || margins >= kMaxJpegDimension)
    return Fail(EDevImgExport::kTooTall, "the developed image would be " + std::to_string(width) +
                                             " pixels wide; a JPEG file holds at most " +
                                             std::to_string(kMaxJpegDimension));

  const CVorlHeader& h = file.Header();
  m_run.recordName = FileNameOf(recordPath);
  m_run.header = h;
  m_run.pixelsPerLine = pixels;
  m_run.step001mm = h.m_step001mm;
  m_run.wholeMmLines = lines;
  m_run.startUm = file.StartUm();
  m_run.endUm = file.EndUm();
  m_run.upperUm = file.UpperUm();
  m_run.lowerUm = file.LowerUm();

  // Each picture may hold the JPEG height limit minus the margins, so its height including margins
  // still fits.
  const auto plan = PlanPictures(lines, file.StepUm(), static_cast<int>(kMaxJpegDimension - margins));
  if (plan.empty()) return Fail(EDevImgExport::kTooTall, "the run cannot be cut into pictures");
  if (m_singleOnly && plan.size() > 1)
    return Fail(EDevImgExport::kTooTall,
                "the developed image would be " + std::to_string(width) + " x " + std::to_string(lines + margins) +
                    " pixels; a JPEG file holds at most " + std::to_string(kMaxJpegDimension) +
                    " in each direction (" + std::to_string(lines) + " lines)");
  for (const auto& [first, count] : plan) {
    SDevImgPicture p;
    // A single picture keeps the given path; sections are numbered from 1 in plan order, padded
    // for the plan's size.
    p.path = plan.size() == 1 ? jpegPath
                              : SectionPath(jpegPath, static_cast<int>(m_pictures.size()) + 1,
                                            static_cast<int>(plan.size()));
    p.firstLine = first;
    p.lines = count;
    p.width = m_canvasWidth;
    p.height = ClampToInt(count + margins);
    p.leftMargin = left;
    p.topMargin = top;
    p.stepUm = file.StepUm();
    // Depths of the first and last line shown: upper 1000, step 250, first 4000 and count 2000
    // give 1001000 and 1000 + 5999 * 250 = 1500750.
    p.firstUm = ClampToInt(int64_t{file.UpperUm()} + int64_t{first} * p.stepUm);
    p.lastUm = ClampToInt(int64_t{file.UpperUm()} + int64_t{first + count - 1} * p.stepUm);
    m_pictures.push_back(std::move(p));
  }
  if (jpegPath.empty()) return EDevImgExport::kOk;  // composing into sinks only

  // No output may land on the record file, nor on another output.
  std::vector<std::string> outputs;
  for (const SDevImgPicture& p : m_pictures) outputs.push_back(p.path);
  if (m_depthFile) outputs.push_back(DepthFilePath(jpegPath));
  // Each output is compared with the record file and with every earlier output, so each pair is
  // checked once.
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (SameFile(recordPath, outputs[i]))
      return Fail(EDevImgExport::kSameFile, (i < m_pictures.size() ? "the JPEG file" : "the depth file") +
                                                std::string(" would replace the record file itself"));
    for (size_t j = 0; j < i; ++j)
      if (SameFile(outputs[j], outputs[i]))
        return Fail(EDevImgExport::kSameFile, "the depth file would replace the picture " + outputs[j]);
  }
  // Partial files an earlier export of these names left when it was killed.
  const std::string stem = fs::path(jpegPath).stem().string();
  // Pending leftovers under the JPEG name, the depth file name or any section name are removed
  // before new files are opened.
  CPendingFile::RemoveStale(PendingFolderOf(jpegPath), [&](const std::string& name) {
    return name == FileNameOf(jpegPath) || name == stem + ".json" || SectionNumberOf(name, jpegPath) > 0;
  });
  return EDevImgExport::kOk;
}

EDevImgExport CDevImgExport::ComposeOne(CVorlFile& file, const SDevImgPicture& picture, IDevImgRowSink& sink,
                                        int progressBase, int progressTotal) {
  const int pixels = file.PixelsPerLine(), recordSize = file.RecordSize();
  const int left = picture.leftMargin, top = picture.topMargin;
  const int lines = file.WholeMmLines(), first = picture.firstLine, count = picture.lines;

  CGrAxisDepth axis = m_setup.axis;
  // The axis spans only this picture's image rows, placed after the top margin and beside the left
  // margin.
  axis.Layout({left, top, left + pixels, top + count});
  const int64_t upper = int64_t{file.UpperUm()} + int64_t{first} * file.StepUm();
  // The range starts at the picture's first line and ends one step past its last line.
  axis.SetRange(ClampToInt(upper), ClampToInt(upper + int64_t{count} * file.StepUm()));
  axis.SetShortTicks(true);

  const int w = picture.width, h = picture.height;
  // A picture shorter than the band size is composed as one band.
  const int bandRows = std::min(m_bandRows, h);
  // Rows are padded to a multiple of 4 bytes: width 101 needs 303 bytes, so 304.
  const std::ptrdiff_t stride = (static_cast<std::ptrdiff_t>(w) * 3 + 3) / 4 * 4;
  // Two bands: the encoder writes one while the next is composed.
  CBandHandOver hand;
  // Holds one band's records, since a band never holds more image lines than bandRows.
  std::unique_ptr<uint8_t[]> records(new (std::nothrow) uint8_t[static_cast<size_t>(recordSize) * bandRows]);
  if (!records || !hand.Allocate(2, static_cast<size_t>(stride) * bandRows))
    return Fail(EDevImgExport::kOutOfMemory, "not enough memory for one band of rows");

  // Begin comes after every allocation, so a memory failure leaves no started sink to abort.
  if (!sink.Begin(w, h)) return Fail(EDevImgExport::kWriteFailed, sink.ErrorText(), picture.path);
  hand.Start(sink);
  // Every failure after Start goes through here; the writer is stopped before Abort so no band is
  // written into an aborted sink.
  auto abandon = [&](EDevImgExport result, std::string text) {
    hand.Stop();
    sink.Abort();
    return Fail(result, std::move(text), result == EDevImgExport::kWriteFailed ? picture.path : std::string());
  };
  const bool shallower = file.DirectionSign() < 0;
  const size_t lineBytes = static_cast<size_t>(pixels) * 3;
  for (int y0 = 0; y0 < h; y0 += bandRows) {
    const int rows = std::min(bandRows, h - y0);
    uint8_t* const band = hand.Acquire();
    // Null means a band's write has failed; Acquire may also have waited here for the writer to
    // free a buffer.
    if (!band) return abandon(EDevImgExport::kWriteFailed, sink.ErrorText());
    // Picture rows i0 .. i1 - 1 fall into this band; line `first + i` of the run, counted from
    // the shallowest, is record first + i of a deeper run and record lines - 1 - first - i of a
    // shallower one.
    const int i0 = std::max(0, y0 - top);
    // With top 40 and a first band of 256 rows, i0 is 0 and i1 is 216, and the first image line
    // lands on band row 40.
    const int i1 = std::min(count, y0 + rows - top);

    // Black canvas; the image part of a row is overwritten by its line anyway.
    for (int r = 0; r < rows; ++r) {
      uint8_t* row = band + r * stride;
      const int i = y0 + r - top;
      // Rows outside the image are cleared entirely; image rows need only the left margin, the
      // right margin and the padding cleared.
      if (i < i0 || i >= i1) {
        std::memset(row, 0, stride);
      } else {
        std::memset(row, 0, static_cast<size_t>(left) * 3);
        std::memset(row + (left + pixels) * 3, 0, stride - (left + pixels) * 3);
      }
    }
    CBandAxisCanvas canvas(band, stride, w, rows, y0, m_text);
    // The axis draws only into rows y0 .. y0 + rows - 1; the band canvas drops everything else, so
    // repeating the call for each band yields one whole axis.
    axis.Draw(canvas, y0, y0 + rows);
    if (i0 < i1) {
      const int n = i1 - i0;
      const int firstRecord = shallower ? lines - first - i1 : first + i0;
      if (file.ReadRecords(firstRecord, n, records.get()) != n)
        return abandon(EDevImgExport::kReadFailed, "records " + std::to_string(firstRecord) + " to " +
                                                       std::to_string(firstRecord + n - 1) + " could not be read");
      for (int i = i0; i < i1; ++i) {
        const int index = shallower ? i1 - 1 - i : i - i0;
        // The depth tag at the start of each record is skipped; only its pixels are copied into
        // the image columns.
        std::memcpy(band + (top + i - y0) * stride + left * 3,
                    records.get() + static_cast<size_t>(index) * recordSize + kVorlDepthTagBytes, lineBytes);
      }
    }
    // After Submit the buffer belongs to the writer until a later Acquire hands it out again.
    hand.Submit(rows, stride);
    if (m_progress) m_progress(progressBase + y0 + rows, progressTotal);
  }
  // Finish follows only once every band has been written and the writer has ended.
  if (!hand.Drain()) return abandon(EDevImgExport::kWriteFailed, sink.ErrorText());
  if (!sink.Finish()) return Fail(EDevImgExport::kWriteFailed, sink.ErrorText(), picture.path);
  return EDevImgExport::kOk;
}

bool HasExportedPictures(const std::string& recordPath) {
  const std::string jpeg = CDevImgExport::DefaultJpegPath(recordPath);
  if (jpeg.empty()) return false;
  std::error_code ec;
  // A single picture's file is checked first; otherwise the first section is looked for under the
  // two-, three- and four-digit names SectionPath gives for counts 1, 100 and 1000, such as
  // run_part01.jpg, run_part001.jpg and run_part0001.jpg.
  if (fs::is_regular_file(jpeg, ec)) return true;
  // Section numbers have at least two digits, more only for a hundred sections or more.
  for (const int count : {1, 100, 1000})
    if (fs::is_regular_file(CDevImgExport::SectionPath(jpeg, 1, count), ec)) return true;
  return false;
}
