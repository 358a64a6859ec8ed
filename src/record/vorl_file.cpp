/*
 * Wraps one read-only descriptor of a file made of a 512-byte header and fixed-size records. Open
 * checks the file, reads and parses the header, and only when all of that succeeds replaces the
 * current file and derives depth values in micrometres. Any failure stores its kind and errno
 * through Fail and leaves the open file as it was. Every record read goes through ReadRange with a
 * bound on the count: the usable lines for ReadRecords and LoadRecords, all whole records for
 * ReadStoredRecords. LoadRecords reads into a buffer the object owns, so each call replaces what
 * the last one returned.
 */
#include "record/vorl_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/byte_order.h"
#include "record/field_text.h"
#include "record/vorl_header_io.h"

using fieldtext::ClampToInt32;

namespace {

// One read moves at most 2^31 bytes. The header refuses records shorter than
// their depth tag, so the size is at least 4 here.
std::int64_t RecordsPerRead(int recordSize) { return 2147483648LL / recordSize; }

}  // namespace

CVorlFile::~CVorlFile() { Close(); }

void CVorlFile::Close() {
  // Clearing both the descriptor and the flag makes a second Close, or the destructor after Close,
  // do nothing.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_open = false;
}

void CVorlFile::Fail(VorlOpenFailure failure, int systemError, VorlHeaderError headerError) {
  m_failure = failure;
  m_systemError = systemError;
  m_headerError = std::move(headerError);
  // Only the two failures that happen before the header is read give 0; every header failure gives
  // 1.
  m_errorCode = (failure == VorlOpenFailure::CannotOpen || failure == VorlOpenFailure::NotARegularFile) ? 0 : 1;
}

std::string CVorlFile::FailureText() const {
  switch (m_failure) {
    case VorlOpenFailure::None:
      return "no error";
    case VorlOpenFailure::CannotOpen:
      return std::string("cannot open: ") + std::strerror(m_systemError);
    case VorlOpenFailure::NotARegularFile:
      return "not a regular file";
    case VorlOpenFailure::TooShort:
      return "file is shorter than the 512-byte header";
    case VorlOpenFailure::ReadFailed:
      return std::string("header cannot be read: ") + std::strerror(m_systemError);
    case VorlOpenFailure::BadHeader:
      return m_headerError.Text();
  }
  return "unknown error";
}

bool CVorlFile::Open(const std::string& path) {
  CVorlHeader header;
  // The failure state is cleared first so that a success leaves no old reason behind; the open
  // file is not touched until the end.
  m_errorCode = 0;
  m_failure = VorlOpenFailure::None;
  m_systemError = 0;
  m_headerError = {};

  // Non-blocking so that a FIFO given by mistake cannot hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    Fail(VorlOpenFailure::CannotOpen, errno);
    return false;
  }
  struct stat info {};
  // Directories, devices and pipes are refused here, and the descriptor is closed before Fail so
  // it does not leak.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    Fail(VorlOpenFailure::NotARegularFile, 0);
    return false;
  }
  // Only a hint to the kernel; its result is not checked.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  VorlHeaderBlock block{};
  std::int64_t fileSize = 0;
  const VorlHeaderReadResult read = ReadVorlHeaderBlock(fd, block, fileSize);
  VorlOpenFailure failure = VorlOpenFailure::None;
  int systemError = 0;
  VorlHeaderError headerError;
  if (read == VorlHeaderReadResult::TooShort) {
    failure = VorlOpenFailure::TooShort;
  } else if (read == VorlHeaderReadResult::ReadFailed) {
    failure = VorlOpenFailure::ReadFailed;
    // errno is taken straight after the read, before close or Fail can change it.
    systemError = errno;
  } else if (headerError = header.Parse(block, fileSize); !headerError.Ok()) {
    // Every depth computation divides by the step, and every record starts with its tag.
    failure = VorlOpenFailure::BadHeader;
  }
  if (failure != VorlOpenFailure::None) {
    ::close(fd);
    Fail(failure, systemError, std::move(headerError));
    return false;
  }

  // The earlier file is closed only now; until this point the new descriptor was held locally, so
  // a failed Open leaves the old one readable.
  Close();
  m_fd = fd;
  m_header = header;
  m_fileSize = fileSize;

  m_directionSign = m_header.m_direction == 'U' ? -1 : 1;
  m_rgbOrder = !m_header.m_pixelOrder.empty() && m_header.m_pixelOrder[0] == 'R';
  m_pixelsPerLine = m_header.m_pixelsPerLine;
  m_recordSize = m_header.m_recordSize;
  // Example: a step of 50 (0.01 mm) gives 500 µm.
  m_stepUm = ClampToInt32(static_cast<std::int64_t>(m_header.m_step001mm) * 10);
  m_usableLines = m_header.m_usableLines;
  // Example: 1.5 m gives 1,500,000 µm; fractions of a micrometre are dropped.
  m_startUm = fieldtext::TruncateToInt32(m_header.m_startDepthM * 1000000.0);
  const std::int64_t sign = m_directionSign;
  // Example: start 1,500,000 µm, 2,000 lines of 500 µm: a downward run ends at 2,500,000, an
  // upward one at 500,000.
  m_endUm = ClampToInt32(m_startUm + sign * m_usableLines * static_cast<std::int64_t>(m_stepUm));
  // For steps under 1 mm the lines are cut to whole millimetres. Example: a 500 µm step is 2 lines
  // per mm, so 2,001 lines become 2,000.
  m_wholeMmLines = m_stepUm < 1000 ? m_usableLines - (m_usableLines % (1000 / m_stepUm)) : m_usableLines;
  m_firstUm = m_startUm;
  m_lastUm = ClampToInt32(m_startUm + sign * static_cast<std::int64_t>(m_stepUm) * m_wholeMmLines);
  // Upper is the smaller depth, so for an upward run it is the last depth rather than the start.
  m_upperUm = m_directionSign < 0 ? m_lastUm : m_startUm;
  m_lowerUm = m_directionSign < 0 ? m_startUm : m_lastUm;

  m_readerRecords = m_usableLines;
  const std::int64_t limit = RecordsPerRead(m_recordSize);
  // Example: 1,084-byte records allow 2^31 / 1,084 = 1,981,073 records per read; the limit is that
  // or the usable lines, whichever is smaller.
  m_readLimit = static_cast<int>(limit < m_readerRecords ? limit : m_readerRecords);
  m_open = true;
  return true;
}

std::int64_t CVorlFile::TrailingBytes() const {
  // Example: 512 + 3 × 1,084 + 100 bytes leaves 100.
  if (m_recordSize <= 0 || m_fileSize <= static_cast<std::int64_t>(kVorlHeaderSize)) return 0;
  return (m_fileSize - static_cast<std::int64_t>(kVorlHeaderSize)) % m_recordSize;
}

int CVorlFile::ReadRange(std::int64_t firstIndex, int count, std::int64_t available, std::uint8_t* buffer) {
  // A bad argument and a failed read both give 0.
  if (!m_open || buffer == nullptr || count <= 0 || m_recordSize <= 0 || firstIndex < 0 ||
      firstIndex >= available)
    return 0;
  std::int64_t n = count;
  // The count is cut to the records left and to one 2^31-byte read; the caller sees the cut in the
  // return value.
  if (n > available - firstIndex) n = available - firstIndex;
  const std::int64_t limit = RecordsPerRead(m_recordSize);
  if (n > limit) n = limit;
  const std::int64_t bytes = n * m_recordSize;
  // Records follow the header directly, and the 64-bit product keeps offsets past 2 GiB right.
  const std::int64_t offset = static_cast<std::int64_t>(kVorlHeaderSize) + firstIndex * m_recordSize;
  // A short read of any size fails the whole range.
  if (ReadFully(m_fd, buffer, bytes, offset) != bytes) return 0;
  return static_cast<int>(n);
}

int CVorlFile::ReadRecords(int firstIndex, int count, std::uint8_t* buffer) {
  return ReadRange(firstIndex, count, m_readerRecords, buffer);
}

int CVorlFile::ReadStoredRecords(std::int64_t firstIndex, int count, std::uint8_t* buffer) {
  return ReadRange(firstIndex, count, m_header.m_wholeRecords, buffer);
}

const std::uint8_t* CVorlFile::LoadRecords(int firstIndex, int count, int* recordsRead) {
  if (recordsRead) *recordsRead = 0;
  if (!m_open || count <= 0 || m_recordSize <= 0 || firstIndex < 0 || firstIndex >= m_readerRecords)
    return nullptr;
  // The count is also cut to the read limit, so the buffer never holds more than one read.
  int n = count < m_readerRecords - firstIndex ? count : m_readerRecords - firstIndex;
  if (n > m_readLimit) n = m_readLimit;
  const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(m_recordSize);
  if (m_recordBuffer.size() < bytes) m_recordBuffer.resize(bytes);
  const int read = ReadRecords(firstIndex, n, m_recordBuffer.data());
  // recordsRead was already set to 0 at the top, so a failure leaves it there.
  if (read == 0) return nullptr;
  if (recordsRead) *recordsRead = read;
  return m_recordBuffer.data();
}

std::int32_t CVorlFile::DepthTag(const std::uint8_t* record) {
  // Stored big-endian whatever the host order.
  return byte_order::LoadBeS32(record);
}
