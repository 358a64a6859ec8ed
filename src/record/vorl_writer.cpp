#include "record/vorl_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "device/byte_order.h"
#include "record/vorl_header_io.h"

namespace {

// The new name must survive a power loss too, not only the data behind it.
// Best effort: some file systems cannot sync a folder, and recording goes on.
void SyncParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

}  // namespace

CVorlWriter::~CVorlWriter() {
  FinishClose();
  Close();
}

bool CVorlWriter::Fail(VorlWriteFailure failure, int systemError) {
  m_failure = failure;
  m_systemError = systemError;
  return false;
}

std::string CVorlWriter::FailureText() const {
  const std::string reason = m_systemError != 0 ? std::string(": ") + std::strerror(m_systemError) : "";
  switch (m_failure) {
    case VorlWriteFailure::None: return "no error";
    case VorlWriteFailure::NotOpen: return "no record file is open";
    case VorlWriteFailure::Create: return "cannot create the record file" + reason;
    case VorlWriteFailure::HeaderWrite: return "cannot write the header" + reason;
    case VorlWriteFailure::HeaderVerify: return "the header read back differs" + reason;
    case VorlWriteFailure::RecordSize: return "the line does not fill one record";
    case VorlWriteFailure::RecordWrite: return "cannot write a record" + reason;
    case VorlWriteFailure::Sync: return "cannot make the records durable" + reason;
    case VorlWriteFailure::Removed: return "the record file was removed from the disk (the file or its folder)";
    case VorlWriteFailure::Close: return "cannot close the record file" + reason;
  }
  return "unknown error";
}

void CVorlWriter::PutDepthTag(std::uint8_t* record, std::int32_t depthTag) {
  byte_order::StoreBe32(record, static_cast<std::uint32_t>(depthTag));
}

bool CVorlWriter::Create(const std::string& path, CVorlHeader& header) {
  FinishClose();
  Close();
  m_failure = VorlWriteFailure::None;
  m_systemError = 0;
  m_records = 0;
  m_sinceRefresh = 0;
  m_durableRecords = 0;
  m_syncingRecords = 0;

  const std::int64_t recordSize =
      static_cast<std::int64_t>(header.m_pixelsPerLine) * header.m_bytesPerPixel + kVorlDepthTagBytes;
  if (header.m_pixelsPerLine <= 0 || header.m_bytesPerPixel <= 0 || recordSize > (1 << 24))
    return Fail(VorlWriteFailure::RecordSize, 0);
  header.ComputeLineStep();
  header.Build();

  // A new run always gets a new number; an existing file of that name is a
  // record of an earlier run and must not be overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(VorlWriteFailure::Create, errno);

  VorlWriteFailure failure = VorlWriteFailure::None;
  int systemError = 0;
  if (!WriteVorlHeaderBlock(fd, header.RawBlock())) {
    failure = VorlWriteFailure::HeaderWrite;
    systemError = errno;
  } else {
    // Read back through a second descriptor: the written one is write-only.
    const int check = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    VorlHeaderBlock readBack{};
    if (check < 0) {
      failure = VorlWriteFailure::HeaderVerify;
      systemError = errno;
    } else {
      if (ReadFully(check, readBack.data(), kVorlHeaderSize, 0) != static_cast<std::int64_t>(kVorlHeaderSize) ||
          readBack != header.RawBlock()) {
        failure = VorlWriteFailure::HeaderVerify;
        systemError = errno;
      }
      ::close(check);
    }
  }
  if (failure == VorlWriteFailure::None && fdatasync(fd) != 0) {
    failure = VorlWriteFailure::Sync;
    systemError = errno;
  }
  if (failure != VorlWriteFailure::None) {
    ::close(fd);
    ::unlink(path.c_str());  // created by this call (O_EXCL), so ours to remove
    return Fail(failure, systemError);
  }

  SyncParentFolder(path);
  m_fd = fd;
  m_path = path;
  m_recordSize = static_cast<int>(recordSize);
  m_record.assign(static_cast<std::size_t>(m_recordSize), 0);
  const std::int64_t stepUm = static_cast<std::int64_t>(header.m_step001mm) * 10;
  m_refreshInterval = stepUm > 0 ? static_cast<int>(kRefreshDistanceUm / stepUm) : 1;
  if (m_refreshInterval < 1) m_refreshInterval = 1;
  return true;
}

bool CVorlWriter::WriteRecordAt(const std::uint8_t* record) {
  const std::int64_t offset = static_cast<std::int64_t>(kVorlHeaderSize) +
                              static_cast<std::int64_t>(m_records) * m_recordSize;
  const std::int64_t written = WriteFully(m_fd, record, m_recordSize, offset);
  if (written != m_recordSize) {
    const int error = errno;
    // A torn record would shift every later one; cut it off so the file ends
    // on a record boundary and the next record goes to the same place.
    if (written > 0) {
      while (ftruncate(m_fd, offset) != 0 && errno == EINTR) {
      }
    }
    return Fail(VorlWriteFailure::RecordWrite, error);
  }
  ++m_records;
  if (++m_sinceRefresh >= m_refreshInterval) {
    m_sinceRefresh = 0;
    return StartRefreshSync();
  }
  return true;
}

int CVorlWriter::SyncFile(int fd) {
  int result;
  do {
    result = fdatasync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// The previous point's sync is waited for first (on a disk that slow the wait
// is the lesser harm), so at most one runs and its outcome is never lost.
bool CVorlWriter::StartRefreshSync() {
  const bool earlier = FinishRefreshSync();
  m_syncingRecords = m_records;
  try {
    m_refreshSync = std::async(std::launch::async, &CVorlWriter::SyncFile, m_fd);
  } catch (const std::system_error&) {
    const int error = SyncFile(m_fd);  // no thread to be had: sync here
    if (error != 0) return Fail(VorlWriteFailure::Sync, error);
    m_durableRecords = m_syncingRecords;
  }
  return earlier;
}

bool CVorlWriter::FinishRefreshSync() {
  if (!m_refreshSync.valid()) return true;
  const int error = m_refreshSync.get();
  if (error != 0) return Fail(VorlWriteFailure::Sync, error);
  m_durableRecords = m_syncingRecords;
  return true;
}

bool CVorlWriter::PollRefreshSync() {
  if (!m_refreshSync.valid() ||
      m_refreshSync.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return true;
  return FinishRefreshSync();
}

bool CVorlWriter::StillOnDisk() {
  if (m_fd < 0) return Fail(VorlWriteFailure::NotOpen, 0);
  struct stat info {};
  // A descriptor that cannot be looked at tells nothing about the name.
  if (fstat(m_fd, &info) != 0 || info.st_nlink > 0) return true;
  return Fail(VorlWriteFailure::Removed, 0);
}

bool CVorlWriter::AppendRecord(std::int32_t depthTag, std::span<const std::uint8_t> pixels) {
  if (m_fd < 0) return Fail(VorlWriteFailure::NotOpen, 0);
  if (pixels.size() != static_cast<std::size_t>(m_recordSize - 4))
    return Fail(VorlWriteFailure::RecordSize, 0);
  PutDepthTag(m_record.data(), depthTag);
  std::memcpy(m_record.data() + kVorlDepthTagBytes, pixels.data(), pixels.size());
  return WriteRecordAt(m_record.data());
}

bool CVorlWriter::AppendRawRecord(std::span<const std::uint8_t> record) {
  if (m_fd < 0) return Fail(VorlWriteFailure::NotOpen, 0);
  if (record.size() != static_cast<std::size_t>(m_recordSize)) return Fail(VorlWriteFailure::RecordSize, 0);
  return WriteRecordAt(record.data());
}

bool CVorlWriter::Sync() {
  if (m_fd < 0) return Fail(VorlWriteFailure::NotOpen, 0);
  const bool earlier = FinishRefreshSync();
  const int error = SyncFile(m_fd);
  if (error != 0) return Fail(VorlWriteFailure::Sync, error);
  if (earlier) m_durableRecords = m_records;
  return earlier;
}

CVorlWriter::SCloseOutcome CVorlWriter::SyncAndClose(int fd) {
  SCloseOutcome outcome;
  if (const int error = SyncFile(fd); error != 0) outcome = {VorlWriteFailure::Sync, error};
  if (::close(fd) != 0 && outcome.failure == VorlWriteFailure::None) outcome = {VorlWriteFailure::Close, errno};
  return outcome;
}

bool CVorlWriter::Close() {
  if (m_fd < 0) return true;
  const bool earlier = FinishRefreshSync();
  const SCloseOutcome outcome = SyncAndClose(m_fd);
  m_fd = -1;
  if (outcome.failure != VorlWriteFailure::None) return Fail(outcome.failure, outcome.systemError);
  return earlier;
}

void CVorlWriter::CloseInBackground() {
  if (m_fd < 0) return;
  FinishClose();
  const int fd = m_fd;
  m_fd = -1;
  // The close waits for a refresh sync still running and reports its failure too.
  auto close = [fd, refresh = std::move(m_refreshSync)]() mutable {
    const int earlier = refresh.valid() ? refresh.get() : 0;
    SCloseOutcome outcome = SyncAndClose(fd);
    if (earlier != 0 && outcome.failure == VorlWriteFailure::None) outcome = {VorlWriteFailure::Sync, earlier};
    return outcome;
  };
  try {
    m_closing = std::async(std::launch::async, std::move(close));
  } catch (const std::system_error&) {
    // No thread to be had: close here, and keep the outcome for FinishClose.
    std::promise<SCloseOutcome> done;
    done.set_value(close());
    m_closing = done.get_future();
  }
}

bool CVorlWriter::FinishClose() {
  if (!m_closing.valid()) return true;
  const SCloseOutcome outcome = m_closing.get();
  return outcome.failure == VorlWriteFailure::None || Fail(outcome.failure, outcome.systemError);
}
