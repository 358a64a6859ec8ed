#pragma once
// The lines of a record file as the developed image shows them: row 0 is the shallowest whole-
// millimetre line, depth grows downward, as in the export and its depth file. Reads only the
// rows asked for, so a run of any length costs the same; Refresh() follows a file that is still
// being written.
#include <cstdint>
#include <string>

#include "record/vorl_file.h"

class CRecordLines {
 public:
  // False with ErrorText() (the reader's own reason) when the file cannot be shown at all.
  [[nodiscard]] bool Open(const std::string& path);
  // Opens the file again to see records added since; true when the rows changed. A file that
  // became unreadable keeps what was shown and says why in ErrorText().
  [[nodiscard]] bool Refresh();

  bool IsOpen() const { return m_file.IsOpen(); }
  const std::string& Path() const { return m_path; }
  const std::string& ErrorText() const { return m_error; }
  const CVorlFile& File() const { return m_file; }
  const CVorlHeader& Header() const { return m_file.Header(); }

  int Rows() const { return m_file.IsOpen() ? m_file.WholeMmLines() : 0; }
  int Pixels() const { return m_file.PixelsPerLine(); }
  int StepUm() const { return m_file.StepUm(); }
  bool Shallower() const { return m_file.DirectionSign() < 0; }
  std::int32_t UpperUm() const { return m_file.UpperUm(); }
  std::int32_t LowerUm() const { return m_file.LowerUm(); }
  // Records the picture leaves out: past the last whole millimetre, and a partial record's bytes.
  int RecordsPastLastMm() const { return m_file.StoredRecords() - Rows(); }
  std::int64_t TrailingBytes() const { return m_file.TrailingBytes(); }
  // Lines the run meant to record but the file lacks: the last record's depth tag counts the
  // line steps since the start, the file holds fewer records when writes failed. -1 when the
  // tag cannot be read or makes no sense.
  int LostLines();

  // Depth of row `row` (may lie outside the run), and the row that shows `depthUm`.
  std::int64_t DepthOfRow(double row) const;
  double RowOfDepth(std::int64_t depthUm) const;
  // The record a row shows: the same index in a deeper run, counted from the end in a
  // shallower one (its first record is the deepest).
  int RecordOfRow(int row) const { return Shallower() ? Rows() - 1 - row : row; }

  // Reads records first, first + every, ... (count of them, all below Rows()) into `rgb32` as
  // 0xffRRGGBB pixels, `stride` pixels apart. False when the file could not give them.
  [[nodiscard]] bool ReadRecords(int first, int count, int every, std::uint32_t* rgb32, int stride);

 private:
  bool Layout(const CVorlFile& file, std::string& why) const;

  std::string m_path;
  std::string m_error;
  CVorlFile m_file;
  std::vector<std::uint8_t> m_buffer;
};
