/*
 * Moves the 512-byte header block to and from offset 0 of an open descriptor. Positioned pread and
 * pwrite are used, so the descriptor's file offset is left unchanged.
 */
#include "record/vorl_header_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::int64_t ReadFully(int fd, void* buffer, std::int64_t length, std::int64_t offset) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t n = pread(fd, bytes + done, static_cast<std::size_t>(length - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    // A zero return means end of file. Any error other than EINTR also stops the loop, with errno
    // left set.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t WriteFully(int fd, const void* buffer, std::int64_t length, std::int64_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t n = pwrite(fd, bytes + done, static_cast<std::size_t>(length - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // pwrite wrote nothing without reporting an error, so errno is set to ENOSPC to give the
      // caller a reason.
      if (n == 0) errno = ENOSPC;
      break;
    }
    done += n;
  }
  return done;
}

bool WriteVorlHeaderBlock(int fd, const VorlHeaderBlock& block) {
  return WriteFully(fd, block.data(), kVorlHeaderSize, 0) == static_cast<std::int64_t>(kVorlHeaderSize);
}

VorlHeaderReadResult ReadVorlHeaderBlock(int fd, VorlHeaderBlock& block, std::int64_t& fileSize) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return VorlHeaderReadResult::ReadFailed;
  // Set before the size check, so a caller that gets TooShort still learns the size.
  fileSize = info.st_size;
  if (fileSize < static_cast<std::int64_t>(kVorlHeaderSize)) return VorlHeaderReadResult::TooShort;
  if (ReadFully(fd, block.data(), kVorlHeaderSize, 0) != static_cast<std::int64_t>(kVorlHeaderSize))
    return VorlHeaderReadResult::ReadFailed;
  return VorlHeaderReadResult::Ok;
}
