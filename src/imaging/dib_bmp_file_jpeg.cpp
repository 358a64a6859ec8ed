#include "imaging/dib_bmp_file_jpeg.h"


#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/dib_bmp_core.h"
#include "imaging/pending_file.h"

namespace {

// Annex K of the JPEG standard, the tables libjpeg scales for its quality settings.
constexpr unsigned int kStdLuminanceQuant[DCTSIZE2] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr unsigned int kStdChrominanceQuant[DCTSIZE2] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

struct JumpingErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Compressed data goes to the file in large pieces (the library's own stdio destination writes
// 4 KiB at a time), and every few MiB the disk is told to start writing what it has, so the
// sync that completes the file finds little left to wait for. The bytes are the same.
constexpr std::size_t kOutputBufferBytes = 256 * 1024;
constexpr long long kWritebackBytes = 4 * 1024 * 1024;

struct FileDestination {
  jpeg_destination_mgr pub;
  CPendingFile* out;
  JOCTET* buffer;
  long long written;
  long long sinceWriteback;
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kOutputBufferBytes;
}

void WriteOut(j_compress_ptr cinfo, std::size_t bytes) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  if (bytes == 0) return;
  if (std::fwrite(dest->buffer, 1, bytes, dest->out->Stream()) != bytes) ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->written += static_cast<long long>(bytes);
  dest->sinceWriteback += static_cast<long long>(bytes);
  if (dest->sinceWriteback >= kWritebackBytes) {
    dest->out->StartWriteback();
    dest->sinceWriteback = 0;
  }
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  WriteOut(cinfo, kOutputBufferBytes);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  WriteOut(cinfo, kOutputBufferBytes - dest->pub.free_in_buffer);
  if (std::fflush(dest->out->Stream()) != 0 || std::ferror(dest->out->Stream())) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The library's fatal errors must not exit the process: jump back into the writer instead.
[[noreturn]] void JumpOnFatalError(j_common_ptr cinfo) {
  auto* mgr = reinterpret_cast<JumpingErrorMgr*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, mgr->message);
  std::longjmp(mgr->jump, 1);
}

}  // namespace

struct RDIBmpFileJpeg::Encoder {
  jpeg_compress_struct cinfo{};
  JumpingErrorMgr err{};
  bool cinfoCreated = false;
  CPendingFile out;
  FileDestination dest{};
  std::unique_ptr<JOCTET[]> outputBuffer;
  std::string targetPath;
  int width = 0;
  int height = 0;
  bool complete = false;

  ~Encoder() { Discard(); }

  // Releases everything and drops the unfinished file.
  void Discard() {
    DestroyCompress();
    out.Discard();
  }

  void DestroyCompress() {
    if (cinfoCreated) jpeg_destroy_compress(&cinfo);
    cinfoCreated = false;
  }

  // Encoder set-up up to the first scanline. Returns false after a fatal library error.
  bool Start() {
    if (setjmp(err.jump)) return false;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOnFatalError;
    cinfoCreated = true;  // destroying a half-created object is safe
    jpeg_create_compress(&cinfo);
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = EmptyOutputBuffer;
    dest.pub.term_destination = TermDestination;
    dest.out = &out;
    dest.buffer = outputBuffer.get();
    cinfo.dest = &dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_add_quant_table(&cinfo, 0, kStdLuminanceQuant, 0, TRUE);
    jpeg_add_quant_table(&cinfo, 1, kStdChrominanceQuant, 0, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    return true;
  }

  // Encodes rows; returns false after a fatal library error.
  bool Rows(const std::uint8_t* src, std::ptrdiff_t stride, int count) {
    if (setjmp(err.jump)) return false;
    EncodeRows(src, stride, count);
    return true;
  }

  // Hands the rows to the library as they are: libjpeg-turbo reads blue-green-red itself, which
  // gives the same file as swapping into a red-green-blue buffer, without the copy. Kept out of
  // line so that its loop variables live in a frame the error jump discards.
  [[gnu::noinline]] void EncodeRows(const std::uint8_t* src, std::ptrdiff_t stride, int count) {
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    while (count > 0) {
      const int n = count < kBatch ? count : kBatch;
      for (int r = 0; r < n; ++r, src += stride) rows[r] = const_cast<JSAMPLE*>(src);
      jpeg_write_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n));
      count -= n;
    }
  }

  bool FinishCompress() {
    if (setjmp(err.jump)) return false;
    jpeg_finish_compress(&cinfo);
    return true;
  }
};

RDIBmpFileJpeg::RDIBmpFileJpeg() = default;
RDIBmpFileJpeg::~RDIBmpFileJpeg() = default;

bool RDIBmpFileJpeg::Fail(int error, std::string reason) {
  m_encoder.reset();
  m_lastError = error;
  m_lastErrorText = std::move(reason);
  return false;
}

bool RDIBmpFileJpeg::Active() const { return m_encoder != nullptr; }

int RDIBmpFileJpeg::RowsWritten() const {
  if (!m_encoder) return 0;
  return m_encoder->complete ? m_encoder->height : static_cast<int>(m_encoder->cinfo.next_scanline);
}

void RDIBmpFileJpeg::Abort() { m_encoder.reset(); }

bool RDIBmpFileJpeg::Write(const RDIBmpCore& image, const char* path) {
  if (!path || !image.HasImage() || image.Header()->bitCount <= 15) {
    return Fail(kErrInvalid, !path ? "no path" : "no image");
  }
  return Begin(image.Width(), image.Height(), path) &&
         WriteRows(image.TopRow(), image.Stride(), image.Height()) && Finish();
}

bool RDIBmpFileJpeg::Begin(int width, int height, const char* path) {
  if (m_encoder) return Fail(kErrInvalid, "a write is already in progress");
  if (!path) return Fail(kErrInvalid, "no path");
  if (width <= 0 || height <= 0) return Fail(kErrInvalid, "empty image");

  auto encoder = std::make_unique<Encoder>();
  encoder->outputBuffer.reset(new (std::nothrow) JOCTET[kOutputBufferBytes]);
  if (!encoder->outputBuffer) return Fail(kErrWrite, "not enough memory");
  encoder->targetPath = path;
  encoder->width = width;
  encoder->height = height;
  std::string reason;
  if (!encoder->out.Open(path, &reason, m_namedOnly ? CPendingFile::EMode::kNamedOnly : CPendingFile::EMode::kAuto))
    return Fail(kErrWrite, std::move(reason));
  if (!encoder->Start()) return Fail(kErrWrite, encoder->err.message);
  m_encoder = std::move(encoder);
  m_lastError = kErrNone;
  m_lastErrorText.clear();
  return true;
}

bool RDIBmpFileJpeg::WriteRows(const std::uint8_t* firstRow, std::ptrdiff_t stride, int rowCount) {
  if (!m_encoder || m_encoder->complete) return Fail(kErrInvalid, "no write in progress");
  const long long written = m_encoder->cinfo.next_scanline;
  if (!firstRow || rowCount < 0 || written + rowCount > m_encoder->height) {
    return Fail(kErrInvalid, "rows beyond the announced height");
  }
  if (!m_encoder->Rows(firstRow, stride, rowCount)) return Fail(kErrWrite, m_encoder->err.message);
  return true;
}

bool RDIBmpFileJpeg::Finish() { return Complete() && Commit(); }

bool RDIBmpFileJpeg::Complete() {
  if (!m_encoder || m_encoder->complete) return Fail(kErrInvalid, "no write in progress");
  Encoder& e = *m_encoder;
  if (e.cinfo.next_scanline < static_cast<JDIMENSION>(e.height)) {
    return Fail(kErrInvalid, "fewer rows than announced");
  }
  if (!e.FinishCompress()) return Fail(kErrWrite, e.err.message);
  e.DestroyCompress();  // a finished section waiting for its name keeps no encoder memory
  std::string reason;
  if (!e.out.Complete(&reason)) return Fail(kErrWrite, std::move(reason));
  e.complete = true;
  return true;
}

bool RDIBmpFileJpeg::Commit() {
  if (!m_encoder || !m_encoder->complete) return Fail(kErrInvalid, "no complete file to name");
  std::string reason;
  if (!m_encoder->out.Commit(&reason)) return Fail(kErrWrite, std::move(reason));
  m_encoder.reset();
  m_lastError = kErrNone;
  m_lastErrorText.clear();
  return true;
}
