#pragma once
// Read side of a record file: opens it, parses the header, gives the derived
// depth values and reads records (depth tag + one developed line each).
#include <cstdint>
#include <string>
#include <vector>

#include "record/vorl_header.h"

// Why the last Open failed; ErrorCode() folds these into the two codes callers
// have always checked (0: could not be opened, 1: header unusable).
enum class VorlOpenFailure {
  None,
  CannotOpen,      // code 0: missing, no permission, ... (SystemError() tells)
  NotARegularFile, // code 0: a folder, a device, a pipe
  TooShort,        // code 1: fewer than 512 bytes
  ReadFailed,      // code 1: the header could not be read
  BadHeader,       // code 1: the header cannot describe a run (HeaderError() tells why)
};

class CVorlFile {
 public:
  CVorlFile() = default;
  virtual ~CVorlFile();
  CVorlFile(const CVorlFile&) = delete;
  CVorlFile& operator=(const CVorlFile&) = delete;

  // On success any previously open file is closed and replaced; on failure the
  // object keeps what it had.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_open; }

  int ErrorCode() const { return m_errorCode; }
  VorlOpenFailure Failure() const { return m_failure; }
  int SystemError() const { return m_systemError; }  // errno of the failure, or 0
  const VorlHeaderError& HeaderError() const { return m_headerError; }
  std::string FailureText() const;                    // readable reason

  const CVorlHeader& Header() const { return m_header; }

  // Reads records into `buffer` (count x RecordSize() bytes), starting at the
  // first record. Reads min(count, usable lines, read limit) records; returns
  // that number when all bytes arrived, else 0.
  int ReadRecords(int count, std::uint8_t* buffer) { return ReadRecords(0, count, buffer); }
  // The same from record `firstIndex` on, for reading the file in bands.
  int ReadRecords(int firstIndex, int count, std::uint8_t* buffer);
  // Like ReadRecords, but over every whole record in the file, including the
  // ones past the last whole millimetre.
  int ReadStoredRecords(std::int64_t firstIndex, int count, std::uint8_t* buffer);
  // Reads into the object's own buffer (grown when needed); nullptr on failure.
  const std::uint8_t* LoadRecords(int firstIndex, int count, int* recordsRead);

  // Big-endian depth tag at the start of a record, in 0.01 mm.
  static std::int32_t DepthTag(const std::uint8_t* record);

  // Derived values (valid while open).
  int DirectionSign() const { return m_directionSign; }  // -1 for 'U', else +1
  bool RgbOrder() const { return m_rgbOrder; }           // pixel order text begins with 'R'
  int PixelsPerLine() const { return m_pixelsPerLine; }
  int BytesPerPixel() const { return m_header.m_bytesPerPixel; }
  int RecordSize() const { return m_recordSize; }
  int StepUm() const { return m_stepUm; }
  int UsableLines() const { return m_usableLines; }
  int WholeMmLines() const { return m_wholeMmLines; }
  std::int32_t StartUm() const { return m_startUm; }
  std::int32_t EndUm() const { return m_endUm; }
  std::int32_t FirstUm() const { return m_firstUm; }
  std::int32_t LastUm() const { return m_lastUm; }
  std::int32_t UpperUm() const { return m_upperUm; }
  std::int32_t LowerUm() const { return m_lowerUm; }
  int StoredRecords() const { return m_header.m_recordCount; }  // whole records in the file, at most INT32_MAX
  std::int64_t WholeRecords() const { return m_header.m_wholeRecords; }  // the true count
  std::int64_t FileSize() const { return m_fileSize; }
  // Bytes of a partial record at the end of the file (0 when it ends cleanly).
  std::int64_t TrailingBytes() const;
  int ReadLimit() const { return m_readLimit; }

 private:
  int ReadRange(std::int64_t firstIndex, int count, std::int64_t available, std::uint8_t* buffer);
  void Fail(VorlOpenFailure failure, int systemError, VorlHeaderError headerError = {});

  int m_fd = -1;
  bool m_open = false;
  int m_errorCode = 0;
  VorlOpenFailure m_failure = VorlOpenFailure::None;
  int m_systemError = 0;
  VorlHeaderError m_headerError;
  CVorlHeader m_header;
  std::int64_t m_fileSize = 0;

  // Record reader.
  int m_recordSize = 0;
  int m_readerRecords = 0;  // usable lines
  int m_readLimit = 0;

  int m_directionSign = 1;
  bool m_rgbOrder = false;
  int m_pixelsPerLine = 0;
  int m_stepUm = 0;
  int m_usableLines = 0;
  int m_wholeMmLines = 0;
  std::int32_t m_startUm = 0, m_endUm = 0, m_firstUm = 0, m_lastUm = 0, m_upperUm = 0, m_lowerUm = 0;

  std::vector<std::uint8_t> m_recordBuffer;
};
