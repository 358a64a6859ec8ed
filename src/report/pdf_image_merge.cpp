/*
 * Rewrites a finished PDF so that each placeholder image object becomes a JPEG file, copied byte
 * for byte as a /DCTDecode stream. Merge finds "startxref" in the last 1 KiB and reads the classic
 * cross-reference table and trailer it points to. It sorts the in-use objects by file offset so
 * that each object runs up to the next one, and the last runs up to the old table. It then streams
 * the header and every object to `out` in that order, recording their new offsets, and swaps each
 * image object for the next JPEG. A fresh table, the old trailer and a new startxref close the
 * output, and every failure goes through Fail, which keeps the reason in m_error.
 */
#include "report/pdf_image_merge.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Lets unique_ptr close the FILE handles on every early return from Merge.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One in-use object of the table: its number, its byte offset in the input, and the offset where
// the next object (or the old table) begins, which is filled in after sorting.
struct SObject {
  int number = 0;
  std::int64_t offset = 0;
  std::int64_t end = 0;
};

// Only a failed seek is an error; the string is shrunk to what fread delivered, so a short read
// near the end of file just gives fewer bytes.
bool ReadAt(std::FILE* f, std::int64_t offset, std::size_t size, std::string* text) {
  text->assign(size, '\0');
  if (fseeko(f, offset, SEEK_SET) != 0) return false;
  text->resize(std::fread(text->data(), 1, size, f));
  return true;
}

// Copies the byte range [from, to) in 64 KiB pieces, so memory use does not depend on the size of
// an object or a picture; any short read or write returns false.
bool Copy(std::FILE* in, std::int64_t from, std::int64_t to, std::FILE* out) {
  if (fseeko(in, from, SEEK_SET) != 0) return false;
  char buffer[1 << 16];
  for (std::int64_t left = to - from; left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof buffer));
    if (std::fread(buffer, 1, want, in) != want || std::fwrite(buffer, 1, want, out) != want) return false;
    left -= static_cast<std::int64_t>(want);
  }
  return true;
}

// An integer following `key` inside the dictionary text, or -1.
long long DictInteger(const std::string& dict, const char* key) {
  // The first occurrence of the key wins, and strtoll skips the blank after it, so "/Width 17"
  // gives 17; a key followed by no digits gives -1.
  const std::size_t at = dict.find(key);
  if (at == std::string::npos) return -1;
  const char* p = dict.c_str() + at + std::strlen(key);
  char* end = nullptr;
  const long long value = std::strtoll(p, &end, 10);
  return end == p ? -1 : value;
}

}  // namespace

// Always false, so that callers can write `return Fail(...)`; the reason stays readable through
// ErrorText until the next Merge clears it.
bool CPdfImageMerge::Fail(std::string text) {
  m_error = std::move(text);
  return false;
}

bool CPdfImageMerge::Merge(const std::string& pdfPath, const std::vector<SPdfJpeg>& jpegs, std::FILE* out) {
  m_error.clear();
  File in(std::fopen(pdfPath.c_str(), "rb"));
  if (!in) return Fail("the PDF writer's file cannot be read");
  if (fseeko(in.get(), 0, SEEK_END) != 0) return Fail("the PDF writer's file cannot be read");
  const std::int64_t size = ftello(in.get());

  // startxref at the end, then the table it points to.
  std::string tail;
  // Searches the last 1024 bytes (the whole file when it is shorter) for the last "startxref",
  // whose number is the byte offset of the table.
  const std::int64_t tailFrom = std::max<std::int64_t>(0, size - 1024);
  if (!ReadAt(in.get(), tailFrom, static_cast<std::size_t>(size - tailFrom), &tail))
    return Fail("the PDF writer's file cannot be read");
  const std::size_t sx = tail.rfind("startxref");
  if (sx == std::string::npos) return Fail("the PDF writer left no cross-reference table");
  // Adding 9 skips the letters of "startxref"; strtoll then skips the line break before the
  // offset.
  const std::int64_t xref = std::strtoll(tail.c_str() + sx + 9, nullptr, 10);
  if (xref <= 0 || xref >= size) return Fail("the PDF writer's cross-reference table is out of place");

  std::string table;
  // Everything from the table to the end of the file is read at once, and only a table starting
  // with the keyword "xref" is accepted.
  if (!ReadAt(in.get(), xref, static_cast<std::size_t>(size - xref), &table) || table.compare(0, 4, "xref") != 0)
    return Fail("the PDF writer's cross-reference table is not a classic one");
  const std::size_t trailerAt = table.find("trailer");
  if (trailerAt == std::string::npos) return Fail("the PDF writer's file has no trailer");
  const std::size_t trailerEnd = table.find("startxref", trailerAt);
  // The trailer text from "trailer" up to "startxref" is written back unchanged; it stays valid
  // because every object keeps its number.
  const std::string trailer = table.substr(trailerAt, trailerEnd - trailerAt);

  // Subsections "first count" followed by 20-byte entries.
  std::vector<SObject> objects;
  int highest = 0;
  // Parsing starts after the four letters of "xref".
  std::size_t pos = 4;
  while (pos < trailerAt) {
    while (pos < trailerAt && std::isspace(static_cast<unsigned char>(table[pos]))) ++pos;
    if (pos >= trailerAt) break;
    char* end = nullptr;
    // A subsection header is "first count"; for example, "0 6" announces objects 0 to 5 as six
    // 20-byte entries of a 10-digit offset, a space, a 5-digit generation, a space, the type
    // letter at byte 17 and two end-of-line bytes.
    const long first = std::strtol(table.c_str() + pos, &end, 10);
    const long count = std::strtol(end, &end, 10);
    pos = static_cast<std::size_t>(end - table.c_str());
    while (pos < trailerAt && (table[pos] == ' ' || table[pos] == '\r' || table[pos] == '\n')) ++pos;
    // Every entry of the subsection must lie before the trailer keyword.
    if (first < 0 || count <= 0 || pos + static_cast<std::size_t>(count) * 20 > trailerAt)
      return Fail("the PDF writer's cross-reference table cannot be read");
    for (long i = 0; i < count; ++i, pos += 20) {
      const std::int64_t offset = std::strtoll(table.c_str() + pos, nullptr, 10);
      // Free entries ('f') make no object, so their numbers keep -1 in newOffsets and are written
      // as free again.
      if (table[pos + 17] != 'n') continue;
      objects.push_back({static_cast<int>(first + i), offset, 0});
      highest = std::max(highest, static_cast<int>(first + i));
    }
  }
  if (objects.empty()) return Fail("the PDF writer's file holds no objects");
  // Sorting by offset gives each object its extent. For example, offsets 15, 120 and 900 with the
  // table at 1500 give the extents 15-120, 120-900 and 900-1500.
  std::sort(objects.begin(), objects.end(), [](const SObject& a, const SObject& b) { return a.offset < b.offset; });
  for (std::size_t i = 0; i < objects.size(); ++i) objects[i].end = i + 1 < objects.size() ? objects[i + 1].offset : xref;
  // The bytes before the first object (the file header) are copied as they are. A first offset of
  // 0, or an extent past the end of the file, means the table does not describe this file.
  if (objects.front().offset <= 0 || objects.back().end > size) return Fail("the PDF writer's objects are out of place");

  // Indexed by object number; -1 marks numbers with no in-use object.
  std::vector<std::int64_t> newOffsets(static_cast<std::size_t>(highest) + 1, -1);
  if (!Copy(in.get(), 0, objects.front().offset, out)) return Fail("the PDF cannot be written");
  std::size_t image = 0;
  for (const SObject& object : objects) {
    // Taken before anything is written, so the new table points at where this object now starts in
    // `out`.
    newOffsets[static_cast<std::size_t>(object.number)] = ftello(out);
    std::string head;
    // Only the first 400 bytes are read: the dictionary is the text before "stream", or the whole
    // head when there is no stream.
    if (!ReadAt(in.get(), object.offset, static_cast<std::size_t>(std::min<std::int64_t>(object.end - object.offset, 400)), &head))
      return Fail("the PDF writer's file cannot be read");
    const std::size_t streamAt = head.find("stream");
    const std::string dict = head.substr(0, streamAt);
    // Objects other than images are copied whole, including any bytes up to the next object.
    if (dict.find("/Subtype /Image") == std::string::npos) {
      if (!Copy(in.get(), object.offset, object.end, out)) return Fail("the PDF cannot be written");
      continue;
    }
    if (image >= jpegs.size()) return Fail("the PDF writer made more images than the report placed");
    // Placeholder i must be PlaceholderWidth(i) wide and 1 high; the fourth image (index 3), for
    // example, must be 4 wide. Widths repeat after 997 images, so the check tells neighbouring
    // images apart, not absolute positions.
    if (DictInteger(dict, "/Width") != PlaceholderWidth(static_cast<int>(image)) || DictInteger(dict, "/Height") != 1)
      return Fail("the PDF writer's images are not the placeholders in the order they were placed");
    const SPdfJpeg& jpeg = jpegs[image++];
    File data(std::fopen(jpeg.path.c_str(), "rb"));
    if (!data || fseeko(data.get(), 0, SEEK_END) != 0) return Fail("a picture cannot be read: " + jpeg.path);
    // The file length is written as /Length because the JPEG bytes form the stream unchanged.
    const std::int64_t length = ftello(data.get());
    // The new object keeps the old number, so the page references to it still hold. One colour
    // component selects /DeviceGray; any other count selects /DeviceRGB.
    std::fprintf(out,
                 "%d 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width %d\n/Height %d\n/BitsPerComponent 8\n"
                 "/ColorSpace %s\n/Filter /DCTDecode\n/Length %lld\n>>\nstream\n",
                 object.number, jpeg.info.width, jpeg.info.height,
                 jpeg.info.components == 1 ? "/DeviceGray" : "/DeviceRGB", static_cast<long long>(length));
    if (!Copy(data.get(), 0, length, out)) return Fail("a picture cannot be copied: " + jpeg.path);
    std::fputs("\nendstream\nendobj\n", out);
  }
  // Leftover JPEGs mean the writer dropped placeholders.
  if (image != jpegs.size()) return Fail("the PDF writer made fewer images than the report placed");

  const std::int64_t newXref = ftello(out);
  // One subsection, from 0 up to the highest in-use number, so numbers in gaps get free entries.
  std::fprintf(out, "xref\n0 %d\n", highest + 1);
  for (int n = 0; n <= highest; ++n) {
    const std::int64_t offset = newOffsets[static_cast<std::size_t>(n)];
    // Object 0, and any number without an in-use object, becomes a free entry with generation
    // 65535.
    if (offset < 0) std::fprintf(out, "%010d 65535 f \n", 0);
    else std::fprintf(out, "%010lld 00000 n \n", static_cast<long long>(offset));
  }
  // The old trailer is followed by the new table's offset and the end marker; "%%%%" prints as
  // "%%".
  std::fprintf(out, "%sstartxref\n%lld\n%%%%EOF\n", trailer.c_str(), static_cast<long long>(newXref));
  // The error flag of `out` covers every fprintf and fputs above, none of which is checked on its
  // own.
  if (std::ferror(out)) return Fail("the PDF cannot be written");
  return true;
}
