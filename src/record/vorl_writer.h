#pragma once
// Write side of a record file, used by the measurement run: creates the file,
// writes and verifies the header, appends records one by one and makes
// the data durable every 0.5 m of travel, so that a crash or a power loss
// loses at most the last half metre. Those syncs run on a worker thread while
// the records go on (the writer is driven from the device link's step, and a busy disk
// can hold a sync for a long time); a failed one is told as soon as the
// caller polls it (PollRefreshSync), else at the next refresh point or at the
// close. Failures are returned, never thrown.
#include <cstdint>
#include <future>
#include <span>
#include <string>
#include <vector>

#include "record/vorl_header.h"

enum class VorlWriteFailure {
  None,
  NotOpen,
  Create,        // the file could not be created (folder gone, parent not a folder, ...)
  HeaderWrite,   // fewer than 512 header bytes written
  HeaderVerify,  // the header read back differs from what was written
  RecordSize,    // the pixels handed in do not fill one record
  RecordWrite,   // a record was not written whole (disk full, I/O error)
  Sync,          // fdatasync failed: the data may not be on the disk
  Removed,       // the open file has no name left: it or its folder was removed
  Close,
};

class CVorlWriter {
 public:
  // Records between two durability points: one every 0.5 m of travel.
  static constexpr std::int32_t kRefreshDistanceUm = 500000;

  CVorlWriter() = default;
  virtual ~CVorlWriter();
  CVorlWriter(const CVorlWriter&) = delete;
  CVorlWriter& operator=(const CVorlWriter&) = delete;

  // Builds `header`, creates `path` and writes the header. An existing file
  // is never overwritten (Create fails). On a header failure the new file is
  // closed and removed again. The record size and the
  // refresh interval come from the header's pixels per line and line step.
  bool Create(const std::string& path, CVorlHeader& header);

  // Appends one record: the big-endian depth tag (0.01 mm) and the line's
  // pixels (pixels per line x bytes per pixel). A record that is not written
  // whole is cut off again, so later records stay on their boundaries.
  bool AppendRecord(std::int32_t depthTag, std::span<const std::uint8_t> pixels);
  // Appends a record buffer that already holds its depth tag (RecordSize() bytes).
  bool AppendRawRecord(std::span<const std::uint8_t> record);

  // Makes everything written so far durable, waiting for it.
  bool Sync();
  // Looks at a refresh point's sync without waiting: false (Sync) when it has
  // ended and failed; true while it runs or when it succeeded.
  bool PollRefreshSync();
  // False (Removed) when the open file has no name left on the disk. Writes
  // to such a file still succeed, but nobody can ever read what they wrote.
  bool StillOnDisk();
  // Syncs and closes; false when either failed (the file stays).
  bool Close();
  // Ends writing without waiting for the disk: the final sync and the close
  // run on a worker thread (a sync can take long on a busy disk, and the
  // caller is the device link's step). IsOpen() is false at once.
  void CloseInBackground();
  // Waits for a background close; false (see Failure) when its sync or close
  // failed. True when there was none.
  bool FinishClose();

  bool IsOpen() const { return m_fd >= 0; }
  const std::string& Path() const { return m_path; }
  int RecordSize() const { return m_recordSize; }
  int RecordsWritten() const { return m_records; }
  // Records a sync that succeeded has made durable.
  int DurableRecords() const { return m_durableRecords; }
  int RefreshInterval() const { return m_refreshInterval; }
  VorlWriteFailure Failure() const { return m_failure; }
  int SystemError() const { return m_systemError; }
  std::string FailureText() const;

  static void PutDepthTag(std::uint8_t* record, std::int32_t depthTag);

 private:
  struct SCloseOutcome {
    VorlWriteFailure failure = VorlWriteFailure::None;
    int systemError = 0;
  };
  static SCloseOutcome SyncAndClose(int fd);
  static int SyncFile(int fd);  // 0 or errno
  bool StartRefreshSync();
  bool FinishRefreshSync();
  bool Fail(VorlWriteFailure failure, int systemError);
  bool WriteRecordAt(const std::uint8_t* record);

  int m_fd = -1;
  std::string m_path;
  int m_recordSize = 0;
  int m_records = 0;
  int m_refreshInterval = 1;
  int m_sinceRefresh = 0;
  int m_durableRecords = 0;
  int m_syncingRecords = 0;  // records the running refresh sync covers
  VorlWriteFailure m_failure = VorlWriteFailure::None;
  int m_systemError = 0;
  std::vector<std::uint8_t> m_record;  // sized once at Create; no allocation per record
  std::future<int> m_refreshSync;  // a refresh point's sync, running
  std::future<SCloseOutcome> m_closing;
};
