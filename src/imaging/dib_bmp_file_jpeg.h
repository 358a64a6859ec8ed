#pragma once
// Writes 24-bit pictures as baseline JFIF files through libjpeg: the library's defaults with every
// quantiser 1 (the standard tables at scale factor 0, what quality 100 gives), blue-green-red rows read directly, 2x2 luminance
// sampling. Never leaves a partial file: the data goes to a file without a name in the target's folder
// (CPendingFile; a hidden temporary name where the file system cannot do that), which gets the
// target's name only when the whole file has been written; on any failure it is dropped and an
// existing target stays as it was.
//
// Two ways to use it:
//   RDIBmpFileJpeg().Write(image, path);          // a whole image
//
//   RDIBmpFileJpeg jpeg;                           // row streaming, for pictures never held whole
//   if (!jpeg.Begin(width, height, path)) ...;     // opens the temporary file, starts the encoder
//   jpeg.WriteRows(rows, stride, count) ...;       // any number of bands, top row first, in total
//                                                  //   exactly `height` rows
//   if (!jpeg.Finish()) ...;                       // completes the file and renames it into place
// Finish() is Complete() (the whole file written and synced, still nameless) then Commit() (named);
// a caller writing several files that belong together completes them all before naming any.
// A streamed row is `width` pixels of 3 bytes in the order blue, green, red (the RDIBmpCore pixel
// layout); `stride` is the distance in bytes from one row to the next below it (negative for rows
// stored bottom-up). Any failure ends the write at once (temporary file removed); later calls fail
// with kErrInvalid until the next Begin. Abort() or destroying the object drops an unfinished write.
//
// Errors (LastError): kErrInvalid (2) for an invalid request (no image, no path, fewer than 16 bits per
// pixel, a size not above 0, calls out of order or more/fewer rows than announced) — no file is
// touched; kErrWrite (7) for a file or encoder failure (a path that cannot be opened, such as an empty
// one or a missing folder; disk full; a dimension above the library's 65,500 pixels). LastErrorText() gives a short reason for messages.
//
// One object serves one write at a time; objects are independent, so writes may run on any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class RDIBmpCore;

class RDIBmpFileJpeg {
 public:
  enum Error { kErrNone = 0, kErrInvalid = 2, kErrWrite = 7 };

  RDIBmpFileJpeg();
  ~RDIBmpFileJpeg();
  RDIBmpFileJpeg(const RDIBmpFileJpeg&) = delete;
  RDIBmpFileJpeg& operator=(const RDIBmpFileJpeg&) = delete;

  bool Write(const RDIBmpCore& image, const char* path);

  bool Begin(int width, int height, const char* path);
  bool WriteRows(const std::uint8_t* firstRow, std::ptrdiff_t stride, int rowCount);
  bool Finish();
  bool Complete();
  bool Commit();
  void Abort();
  // Tests: write through a hidden temporary name as on file systems without unnamed files.
  void SetNamedTemporary(bool on) { m_namedOnly = on; }

  bool Active() const;
  int RowsWritten() const;
  int LastError() const { return m_lastError; }
  const std::string& LastErrorText() const { return m_lastErrorText; }

 private:
  struct Encoder;
  bool Fail(int error, std::string reason);

  std::unique_ptr<Encoder> m_encoder;
  int m_lastError = kErrNone;
  std::string m_lastErrorText;
  bool m_namedOnly = false;
};
