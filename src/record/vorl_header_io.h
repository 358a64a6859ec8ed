#pragma once
// Reading and writing the 512-byte header block on an open file descriptor.
#include <cstdint>

#include "record/vorl_header.h"

// Writes the block at offset 0; true only when all 512 bytes were written.
bool WriteVorlHeaderBlock(int fd, const VorlHeaderBlock& block);

enum class VorlHeaderReadResult { Ok, TooShort, ReadFailed };

// Gets the file size and reads the block at offset 0; fails for files shorter
// than 512 bytes. `fileSize` is set whenever the size could be read.
VorlHeaderReadResult ReadVorlHeaderBlock(int fd, VorlHeaderBlock& block, std::int64_t& fileSize);

// pread/pwrite until everything moved; EINTR is retried. Returns the bytes
// moved (fewer on end of file or error; errno tells which).
std::int64_t ReadFully(int fd, void* buffer, std::int64_t length, std::int64_t offset);
std::int64_t WriteFully(int fd, const void* buffer, std::int64_t length, std::int64_t offset);
