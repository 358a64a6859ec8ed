/*
 * Finds runs of consecutive records whose pixel bytes, the bytes after the depth tag, equal those
 * of the record before. CRepeatedRecords takes records in file order through Add, and Finish must
 * be called to close a run still open at the end. FindRepeatedRecords reads a whole file in bands
 * and feeds it through Add and Finish.
 */
#include "record/repeated_records.h"

#include <algorithm>
#include <cstring>

#include "record/vorl_file.h"
#include "record/vorl_header.h"

CRepeatedRecords::CRepeatedRecords(int recordSize)
    : m_pixelBytes(std::max(recordSize - kVorlDepthTagBytes, 0)), m_previous(static_cast<std::size_t>(m_pixelBytes)) {}

void CRepeatedRecords::Add(const std::uint8_t* record) {
  // The index advances even when there are no pixels, so Finish closes at the right last record.
  const std::int64_t index = m_index++;
  if (m_pixelBytes == 0) return;
  const std::uint8_t* pixels = record + kVorlDepthTagBytes;
  // A run starts at the record before the first repeat: if records 4, 5 and 6 are equal, the run
  // is 4..6. m_previous stays as it is during a run because the bytes are equal.
  if (index > 0 && std::memcmp(pixels, m_previous.data(), m_previous.size()) == 0) {
    if (m_runFirst < 0) m_runFirst = index - 1;
    return;
  }
  // This ends an open run at the last equal record and does nothing when no run is open.
  Close(index - 1);
  std::memcpy(m_previous.data(), pixels, m_previous.size());
}

void CRepeatedRecords::Finish() { Close(m_index - 1); }

void CRepeatedRecords::Close(std::int64_t lastRecord) {
  if (m_runFirst < 0) return;
  const SRepeatedRun run{m_runFirst, lastRecord};
  ++m_count;
  m_lines += run.Lines();
  // Only the first kListed runs are kept in the list, while m_count and m_lines cover every run.
  if (m_listed.size() < kListed) m_listed.push_back(run);
  m_runFirst = -1;
}

bool FindRepeatedRecords(CVorlFile& file, CRepeatedRecords& fills, std::int64_t* failedAt) {
  const int recordSize = file.RecordSize();
  const std::int64_t records = file.WholeRecords();
  // Records with no pixel bytes cannot repeat, so the file counts as fully checked without
  // reading.
  if (recordSize <= kVorlDepthTagBytes) return true;
  // A band holds 1 to 4096 records and at most 64 MiB; e.g. 32768-byte records give 2048 per band.
  const std::int64_t bandLimit = std::max<std::int64_t>(1, std::min<std::int64_t>(4096, (std::int64_t{64} << 20) / recordSize));
  const int band = static_cast<int>(std::min(std::max<std::int64_t>(records, 1), bandLimit));
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(band) * static_cast<std::size_t>(recordSize));
  for (std::int64_t first = 0; first < records;) {
    const int want = static_cast<int>(std::min<std::int64_t>(records - first, band));
    // On a short read, failedAt gets the band's first record. The records already fed stay in
    // `fills`, and Finish is not called.
    if (file.ReadStoredRecords(first, want, buffer.data()) != want) {
      if (failedAt != nullptr) *failedAt = first;
      return false;
    }
    for (int i = 0; i < want; ++i) fills.Add(buffer.data() + static_cast<std::size_t>(i) * recordSize);
    first += want;
  }
  fills.Finish();
  return true;
}
