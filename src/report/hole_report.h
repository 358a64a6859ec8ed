#pragma once
// Makes the hole report of a run, a PDF: reads the record file band by band into JPEGs of the
// developed image (one per column, as many as the JPEG height limit asks), gathers the depth file
// and the snapshots, draws the pages on the canvas (Qt's PDF writer in the programs) and puts the
// JPEGs into the document unchanged. Memory stays the same however long the run was; the working
// files live in a hidden folder beside the PDF and are removed at the end. The PDF gets its name
// only when it is complete (CPendingFile): a failure leaves no partial file and an existing one as
// it was.
//
// A record file that can be opened but is damaged (a partial last record, depth tags that break
// the line step, no lines at all) gives a report of what is readable with a notice on page 1; one
// that cannot be opened, or whose records cannot be read, gives an error and no PDF.
#include <algorithm>
#include <string>
#include <vector>

#include "report/report_canvas.h"
#include "report/report_facts.h"
#include "report/report_input.h"

class CVorlFile;

class CHoleReport {
 public:
  static constexpr int kMaxTileRows = 65000;  // below the JPEG limit of 65,500
  static constexpr int kBandRows = 256;

  // Lines per JPEG at most (tests make it small to see a column split).
  void SetMaxTileRows(int rows) { m_maxTileRows = rows > 0 ? std::min(rows, kMaxTileRows) : kMaxTileRows; }

  // Writes the report of `input` through `canvas`.
  EReportResult Write(const SReportInput& input, IReportCanvas& canvas);

  // The record path with its extension replaced by ".pdf".
  static std::string DefaultPdfPath(const std::string& recordPath);
  // The depth file beside a record file: its extension replaced by ".json".
  static std::string DepthFilePath(const std::string& recordPath);

  const std::string& PdfPath() const { return m_pdfPath; }
  // Readable reason for the last failure; it does not name the record file.
  const std::string& ErrorText() const { return m_error; }
  const SReportFacts& Facts() const { return m_facts; }

 private:
  EReportResult Fail(EReportResult result, std::string text);
  EReportResult WriteTiles(CVorlFile& file, const std::string& folder, const SReportInput& input);
  void CheckTags(const std::uint8_t* records, int recordSize, int firstRecord, int count, int step001mm);
  void FindSnapshots(const std::string& recordPath);
  // The picks the report shows: the caller's, the depth file's, or the record file picked.
  void GatherPicks(const SReportInput& input, CVorlFile& file);

  std::string m_pdfPath;
  std::string m_error;
  SReportFacts m_facts;
  int m_maxTileRows = kMaxTileRows;
  int m_tagBreaks = 0;
  int m_firstTagBreak = -1;
};
