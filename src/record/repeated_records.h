#pragma once
// Runs of consecutive records whose pixel part (bytes 4 to the end) is the same. A run's fill of
// k lines leaves k + 1 of them (the copies and the real line after them); lines that truly look
// alike (all black, say) do too, and a record file alone cannot tell the two apart, so a run is
// only ever named as a possible fill.
#include <cstdint>
#include <vector>

class CVorlFile;

struct SRepeatedRun {
  std::int64_t firstRecord = 0;
  std::int64_t lastRecord = 0;  // the records are identical from first to last
  std::int64_t Lines() const { return lastRecord - firstRecord; }  // the copies a fill would have made
};

class CRepeatedRecords {
 public:
  static constexpr std::size_t kListed = 1000;  // runs kept with their records; more are only counted

  // Records of `recordSize` bytes; with no pixel part (4 bytes or less) no run is found.
  explicit CRepeatedRecords(int recordSize);
  // The next record of the file, in order.
  void Add(const std::uint8_t* record);
  // After the last record.
  void Finish();

  const std::vector<SRepeatedRun>& Listed() const { return m_listed; }
  std::int64_t Count() const { return m_count; }
  std::int64_t Lines() const { return m_lines; }

 private:
  void Close(std::int64_t lastRecord);

  int m_pixelBytes;
  std::vector<std::uint8_t> m_previous;
  std::int64_t m_index = 0;      // of the next record
  std::int64_t m_runFirst = -1;  // first record of the open run of identical records, or -1
  std::vector<SRepeatedRun> m_listed;
  std::int64_t m_count = 0;
  std::int64_t m_lines = 0;
};

// Reads every whole record of an open file; false when records cannot be read (`failedAt`: the
// first record of the band that failed).
bool FindRepeatedRecords(CVorlFile& file, CRepeatedRecords& fills, std::int64_t* failedAt = nullptr);
