/*
 * Builds a run's PDF report in stages. Write checks the request, opens the record file and copies
 * its layout into m_facts, gathers picks and plans the page columns. WriteTiles then reads the
 * records in bands of kBandRows and writes one JPEG per tile into a temporary folder beside the
 * PDF. Snapshots and the depth file's fill counts are added, the pages are drawn into a draft PDF
 * in that folder, and CPdfImageMerge writes the final document through CPendingFile. Each Write
 * resets m_facts and the tag-break counters; Fail stores the error text and hands the result back,
 * so every early exit is a single return.
 */
#include "report/hole_report.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "imaging/dib_bmp_file_jpeg.h"
#include "imaging/pending_file.h"
#include "picking/depth_file_picks.h"
#include "picking/record_picks.h"
#include "platform/ui_text.h"
#include "record/vorl_file.h"
#include "report/pdf_image_merge.h"
#include "report/report_pages.h"
#include "report/run_snapshots.h"

namespace fs = std::filesystem;

namespace {

// The hidden working folder beside the PDF, removed with everything in it.
class CWorkFolder {
 public:
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer. For
  // example, "report.pdf" gives a hidden folder such as ".report.pdf.report-ab12Cd". On failure
  // m_path stays empty and errno is left for Write's message.
  bool Make(const std::string& pdfPath) {
    const fs::path pdf(pdfPath);
    std::string pattern = (pdf.parent_path() / ("." + pdf.filename().string() + ".report-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return false;
    m_path = pattern;
    return true;
  }
  // The error_code form keeps the destructor from throwing. It runs on every return from Write, so
  // tiles and the draft are removed whether the report succeeded or not.
  ~CWorkFolder() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// An empty path gives an empty result rather than a bare extension. "run/007.vorl" with ".pdf"
// gives "run/007.pdf", and a name without an extension gets one appended.
std::string WithExtension(const std::string& path, const char* extension) {
  if (path.empty()) return {};
  fs::path p(path);
  p.replace_extension(extension);
  return p.string();
}

}  // namespace

std::string CHoleReport::DefaultPdfPath(const std::string& recordPath) { return WithExtension(recordPath, ".pdf"); }
std::string CHoleReport::DepthFilePath(const std::string& recordPath) { return WithExtension(recordPath, ".json"); }

EReportResult CHoleReport::Fail(EReportResult result, std::string text) {
  m_error = std::move(text);
  return result;
}

EReportResult CHoleReport::Write(const SReportInput& input, IReportCanvas& canvas) {
  m_error.clear();
  m_facts = SReportFacts{};
  m_tagBreaks = 0;
  m_firstTagBreak = -1;
  if (input.recordPath.empty()) return Fail(EReportResult::kBadRequest, "no record file given");
  m_pdfPath = input.pdfPath.empty() ? DefaultPdfPath(input.recordPath) : input.pdfPath;
  std::error_code ec;
  // The string comparison catches identical spellings and fs::equivalent catches other spellings
  // of an existing file. If the PDF does not exist yet, equivalent reports an error into ec and
  // returns false.
  if (m_pdfPath == input.recordPath || fs::equivalent(m_pdfPath, input.recordPath, ec))
    return Fail(EReportResult::kBadRequest, "the report would replace the record file itself");
  // Written as a negated range check so that a NaN page depth is refused too.
  if (!(input.metresPerPage >= CReportPlan::kMinMetresPerPage && input.metresPerPage <= CReportPlan::kMaxMetresPerPage))
    return Fail(EReportResult::kBadRequest, "the depth a page shows must lie between 0.1 and 100 m");

  CVorlFile file;
  if (!file.Open(input.recordPath)) return Fail(EReportResult::kOpenFailed, file.FailureText());
  SReportFacts& f = m_facts;
  f.recordName = fs::path(input.recordPath).filename().string();
  f.header = file.Header();
  f.pixelsPerLine = file.PixelsPerLine();
  f.stepUm = file.StepUm();
  f.lines = file.WholeMmLines();
  f.startUm = file.StartUm();
  f.endUm = file.EndUm();
  f.upperUm = file.UpperUm();
  f.lowerUm = file.LowerUm();
  GatherPicks(input, file);
  // Tiles are written as three-byte pixels, and the width must stay within the JPEG dimension
  // limit.
  if (file.BytesPerPixel() != 3 || f.pixelsPerLine <= 0 || f.pixelsPerLine > 65500)
    return Fail(EReportResult::kOpenFailed, "the record file's pixel layout cannot describe a picture");
  if (!f.plan.Make(f.upperUm, f.lines, f.stepUm, input.metresPerPage))
    return Fail(EReportResult::kOpenFailed, "the run would need more than 10,000 pages (line step " +
                                                std::to_string(f.stepUm) + " um)");

  if (file.TrailingBytes() > 0)
    f.notices.push_back(WithArg(UiText("CHoleReport", "記録ファイルの末尾に不完全なレコードがあります (%1 バイト)。除いて作成しました。"),
                                std::to_string(file.TrailingBytes())));
  if (f.lines == 0)
    f.notices.push_back(UiText("CHoleReport", "記録ファイルに 1 mm 分のラインがありません。画像はありません。"));

  // The folder is made only after every check has passed, so a refused request leaves nothing on
  // disk.
  CWorkFolder work;
  if (!work.Make(m_pdfPath))
    return Fail(EReportResult::kWriteFailed, "no working folder can be made beside " + m_pdfPath + ": " + std::strerror(errno));
  const EReportResult tiles = WriteTiles(file, work.Path(), input);
  if (tiles != EReportResult::kOk) return tiles;
  // WithArg fills %1 with the count; %2 is replaced here by the lowest record index whose tag
  // broke the step.
  if (m_tagBreaks > 0) {
    std::string text = WithArg(UiText("CHoleReport", "深度タグがライン間隔どおりでないレコードが %1 件あります (最初はレコード %2)。"),
                               std::to_string(m_tagBreaks));
    const std::size_t at = text.find("%2");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(m_firstTagBreak));
    f.notices.push_back(text);
  }
  FindSnapshots(input.recordPath);
  f.fills = ReadReportDepthFills(DepthFilePath(input.recordPath));

  const std::string draft = work.Path() + "/draft.pdf";
  // snprintf cuts a title longer than 159 bytes rather than overrunning the buffer.
  char title[160];
  std::snprintf(title, sizeof title, "%s %s", f.header.m_jobName.Utf8().c_str(), f.header.m_holeNumber.Utf8().c_str());
  if (!canvas.Begin(draft, title)) return Fail(EReportResult::kCanvasFailed, "the PDF writer cannot start");
  CReportPages pages(f, canvas);
  pages.Draw();
  if (!canvas.End()) return Fail(EReportResult::kWriteFailed, "the PDF writer failed (disk full?)");
  if (input.progress) input.progress(950);

  // The merge writes into out's stream. Any return before Commit leaves nothing under m_pdfPath
  // and keeps an earlier PDF as it was.
  CPendingFile out;
  std::string why;
  if (!out.Open(m_pdfPath, &why)) return Fail(EReportResult::kWriteFailed, why);
  CPdfImageMerge merge;
  if (!merge.Merge(draft, pages.Placed(), out.Stream())) return Fail(EReportResult::kWriteFailed, merge.ErrorText());
  if (!out.Complete(&why) || !out.Commit(&why)) return Fail(EReportResult::kWriteFailed, why);
  if (input.progress) input.progress(1000);
  return EReportResult::kOk;
}

// Record r must carry the tag r × step001mm. For example, with a step of 50, record 4 expects 200.
// The product is taken in 64 bits. The minimum is kept rather than the first mismatch seen,
// because a shallower run reads its bands from the end backwards.
void CHoleReport::CheckTags(const std::uint8_t* records, int recordSize, int firstRecord, int count, int step001mm) {
  for (int i = 0; i < count; ++i) {
    const std::int64_t want = std::int64_t{firstRecord + i} * step001mm;
    if (CVorlFile::DepthTag(records + static_cast<std::size_t>(i) * recordSize) == want) continue;
    if (m_firstTagBreak < 0 || firstRecord + i < m_firstTagBreak) m_firstTagBreak = firstRecord + i;
    ++m_tagBreaks;
  }
}

// The two buffers are sized once for one band, so memory does not grow with the run's length. Each
// plan column is cut into tiles of at most m_maxTileRows lines, and each tile is filled band by
// band.
EReportResult CHoleReport::WriteTiles(CVorlFile& file, const std::string& folder, const SReportInput& input) {
  SReportFacts& f = m_facts;
  const int pixels = f.pixelsPerLine, recordSize = file.RecordSize();
  const bool shallower = file.DirectionSign() < 0;
  const std::size_t lineBytes = static_cast<std::size_t>(pixels) * 3;
  // nothrow new turns an allocation failure into an error result instead of an exception.
  std::unique_ptr<std::uint8_t[]> records(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(recordSize) * kBandRows]);
  std::unique_ptr<std::uint8_t[]> band(new (std::nothrow) std::uint8_t[lineBytes * kBandRows]);
  if (!records || !band) return Fail(EReportResult::kWriteFailed, "not enough memory for one band of lines");

  int done = 0;
  const std::vector<SReportColumn>& columns = f.plan.Columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // For example, a column of 150,000 lines with 65,000 rows per tile gives tiles of 65,000,
    // 65,000 and 20,000 lines.
    for (int first = columns[c].firstLine, end = first + columns[c].lines; first < end; first += m_maxTileRows) {
      SReportTile tile;
      tile.column = static_cast<int>(c);
      tile.firstLine = first;
      tile.lines = std::min(m_maxTileRows, end - first);
      tile.path = folder + "/tile" + std::to_string(f.tiles.size()) + ".jpg";
      tile.info = {pixels, tile.lines, 3};
      RDIBmpFileJpeg jpeg;
      if (!jpeg.Begin(pixels, tile.lines, tile.path.c_str())) return Fail(EReportResult::kWriteFailed, jpeg.LastErrorText());
      for (int line = first; line < first + tile.lines; line += kBandRows) {
        const int n = std::min(kBandRows, first + tile.lines - line);
        // Image line k (from the shallowest) is record k of a deeper run and record lines - 1 - k of a shallower one.
        const int firstRecord = shallower ? f.lines - line - n : line;
        if (file.ReadRecords(firstRecord, n, records.get()) != n)
          return Fail(EReportResult::kReadFailed, "records " + std::to_string(firstRecord) + " to " +
                                                      std::to_string(firstRecord + n - 1) + " could not be read");
        CheckTags(records.get(), recordSize, firstRecord, n, f.header.m_step001mm);
        for (int i = 0; i < n; ++i) {
          const int index = shallower ? n - 1 - i : i;
          std::memcpy(band.get() + static_cast<std::size_t>(i) * lineBytes,
                      records.get() + static_cast<std::size_t>(index) * recordSize + kVorlDepthTagBytes, lineBytes);
        }
        if (!jpeg.WriteRows(band.get(), static_cast<std::ptrdiff_t>(lineBytes), n))
          return Fail(EReportResult::kWriteFailed, jpeg.LastErrorText());
        done += n;
        // Tiles take progress from 0 to 900 of 1000. max(1, …) avoids dividing by zero when there
        // are no lines, and the 64-bit product avoids overflow.
        if (input.progress) input.progress(static_cast<int>(std::int64_t{done} * 900 / std::max(1, f.lines)));
      }
      if (!jpeg.Finish()) return Fail(EReportResult::kWriteFailed, jpeg.LastErrorText());
      // The tile is kept only once its JPEG is finished. Its file name counts tiles across all
      // columns: tile0.jpg, tile1.jpg, and so on.
      f.tiles.push_back(std::move(tile));
    }
  }
  return EReportResult::kOk;
}

// A snapshot whose JPEG frame cannot be read gets a notice and is left out; the others keep the
// order FindReportSnapshots gives.
void CHoleReport::FindSnapshots(const std::string& recordPath) {
  for (const SReportRunSnapshot& shot : FindReportSnapshots(recordPath)) {
    SReportSnapshot entry{shot.path, shot.name, shot.depthUm, {}};
    std::string why;
    if (!ReadJpegFrameInfo(shot.path, &entry.info, &why)) {
      m_facts.notices.push_back(WithArg(UiText("CHoleReport", "スナップショット %1 は使えません。"), shot.name) + " (" + why + ")");
      continue;
    }
    m_facts.snapshots.push_back(std::move(entry));
  }
}

// The caller's list wins. Otherwise the depth file's picks are used, and only when that file lists
// none (or is damaged) and pickRecord is set is the record file picked. Depths are rounded to
// whole micrometres.
void CHoleReport::GatherPicks(const SReportInput& input, CVorlFile& file) {
  SReportFacts& f = m_facts;
  if (input.picks) {
    f.pickList = *input.picks;
  } else {
    std::vector<SPlanePick> found;
    const EDepthFilePicks listed = ReadDepthFilePicks(input.recordPath, found);
    if (listed == EDepthFilePicks::kDamaged)
      f.notices.push_back(UiText("CHoleReport", "深度ファイルのピックを読めません。"));
    if (listed != EDepthFilePicks::kListed) {
      // Without pickRecord the list stays empty and the count stays at its reset value.
      if (!input.pickRecord) return;
      std::string why;
      if (!PickRecordFile(file, found, why)) {
        f.notices.push_back(WithArg(UiText("CHoleReport", "ピックできません: %1"), why));
        return;
      }
    }
    for (const SPlanePick& p : found)
      f.pickList.push_back({static_cast<std::int32_t>(std::llround(p.depthUm)), p.dipDeg, p.dipDirectionDeg, p.heightMm,
                            p.confidence, p.kind == EPlaneKind::Fracture});
  }
  // stable_sort keeps picks at the same depth in the order their source gave.
  std::stable_sort(f.pickList.begin(), f.pickList.end(),
                   [](const SReportPick& a, const SReportPick& b) { return a.depthUm < b.depthUm; });
  f.picks = static_cast<int>(f.pickList.size());
}
