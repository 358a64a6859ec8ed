#pragma once
// The layout shared by every 24-bit picture of the program: 3 bytes per pixel in the order
// blue, green, red; each row padded to a multiple of 4 bytes.
//
// Rows are stored TOP-DOWN: Row(0) is the top row of the picture and the next row down starts
// Stride() bytes later. (Only what is shown and what the files hold must match the unit's pictures;
// top-down lets a QImage with the same stride share the memory, see dib_qimage.h.)
//
// The object owns one memory block that starts with a 40-byte info header; a null buffer means the
// object holds no image. Subclasses decide where the pixels live (AllocBuffer).
#include <cstddef>
#include <cstdint>

// The 40-byte bitmap info header (the Windows BITMAPINFOHEADER layout). The height is stored negative,
// the convention for top-down rows.
struct DibInfoHeader {
  std::uint32_t size;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t planes;
  std::uint16_t bitCount;
  std::uint32_t compression;
  std::uint32_t sizeImage;
  std::int32_t xPelsPerMeter;
  std::int32_t yPelsPerMeter;
  std::uint32_t clrUsed;
  std::uint32_t clrImportant;
};
static_assert(sizeof(DibInfoHeader) == 40);

class RDIBmpCore {
 public:
  static constexpr int kBytesPerPixel = 3;
  static constexpr int kBitsPerPixel = 24;
  static constexpr int kInfoHeaderSize = 40;
  // 96 dots per inch as pixels per metre, written into every header.
  static constexpr int kPelsPerMeter = 3779;

  // Bytes per row of a 24-bit image: width * 3 rounded up to a multiple of 4.
  static constexpr int StrideFor(int width) { return (width * kBytesPerPixel + 3) / 4 * 4; }

  RDIBmpCore() = default;
  virtual ~RDIBmpCore() = default;
  RDIBmpCore(const RDIBmpCore&) = delete;
  RDIBmpCore& operator=(const RDIBmpCore&) = delete;

  bool HasImage() const { return m_buffer != nullptr; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_stride; }
  int ImageSize() const { return m_imageSize; }
  int HeaderSize() const { return m_headerSize; }
  const DibInfoHeader* Header() const { return m_header; }

  // First pixel byte: the top-left pixel. Null without an image.
  std::uint8_t* Bits() { return m_bits; }
  const std::uint8_t* Bits() const { return m_bits; }
  // Row y counted from the top (0 <= y < Height()).
  std::uint8_t* Row(int y) { return m_bits + static_cast<std::ptrdiff_t>(y) * m_stride; }
  const std::uint8_t* Row(int y) const { return m_bits + static_cast<std::ptrdiff_t>(y) * m_stride; }
  std::uint8_t* TopRow() { return m_bits; }
  const std::uint8_t* TopRow() const { return m_bits; }

  // Pixel as a colour in COLORREF layout (0x00BBGGRR); no range check.
  std::uint32_t PixelAt(int x, int y) const;
  void SetPixel(int x, int y, std::uint32_t colour);
  // Every pixel (and the row padding) set to one COLORREF colour; no-op without an image.
  void Fill(std::uint32_t colour);

 protected:
  // Sets header size, image size and stride for the given size and allocates the block; returns it
  // (null on failure). The caller has checked the size with SizeFits.
  virtual std::uint8_t* AllocBuffer(int width, int height, int bitsPerPixel) = 0;

  // True when width x height fits the int fields (stride * height <= INT_MAX minus the header).
  static bool SizeFits(int width, int height);
  void SetLayout(int width, int height);
  // Writes the info header into m_buffer and sets the row pointers from bits.
  void FinishLayout(std::uint8_t* bits);
  void ClearFields();

  int m_headerSize = 0;
  int m_imageSize = 0;
  int m_stride = 0;
  int m_width = 0;
  int m_height = 0;
  std::uint8_t* m_buffer = nullptr;
  DibInfoHeader* m_header = nullptr;
  std::uint8_t* m_bits = nullptr;
};
