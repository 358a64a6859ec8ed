/*
 * Decodes a JPEG file with libjpeg into a DecodedJpeg. Header facts are copied before
 * decompression starts, and then each scanline is read straight into its row of the RGB buffer. A
 * libjpeg error longjmps back into Decode, which destroys the decompressor and returns false.
 * DecodeJpegFile owns the FILE and closes it on both outcomes.
 */
#include "jpeg_test_decode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {
// pub is the first member, so the jpeg_error_mgr pointer that libjpeg hands back can be cast to
// the whole struct in Jump.
struct ErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};
// Replaces libjpeg's default error_exit, which ends the process, with a jump to the setjmp in
// Decode.
[[noreturn]] void Jump(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorMgr*>(cinfo->err)->jump, 1); }

bool Decode(std::FILE* file, bool fancy, DecodedJpeg& out) {
  jpeg_decompress_struct cinfo{};
  ErrorMgr err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = Jump;
  // setjmp returns nonzero only when Jump fires. At that point the decompressor is torn down and
  // the partial output is abandoned.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  out.jfif = cinfo.saw_JFIF_marker;
  out.jfifMajor = cinfo.JFIF_major_version;
  out.jfifMinor = cinfo.JFIF_minor_version;
  out.densityUnit = cinfo.density_unit;
  out.xDensity = cinfo.X_density;
  out.yDensity = cinfo.Y_density;
  out.progressive = cinfo.progressive_mode;
  out.lumaH = cinfo.comp_info[0].h_samp_factor;
  out.lumaV = cinfo.comp_info[0].v_samp_factor;
  // The flag stays true only if tables 0 and 1 both exist and all 64 entries of each are 1. A
  // missing table counts as false.
  out.allQuantisersOne = true;
  for (int t = 0; t < 2; ++t) {
    if (!cinfo.quant_tbl_ptrs[t]) {
      out.allQuantisersOne = false;
      continue;
    }
    for (int i = 0; i < DCTSIZE2; ++i) {
      if (cinfo.quant_tbl_ptrs[t]->quantval[i] != 1) out.allQuantisersOne = false;
    }
  }
  // The output colour space and upsampling must be set between read_header and start_decompress,
  // where libjpeg fixes its output settings.
  cinfo.out_color_space = JCS_RGB;
  cinfo.do_fancy_upsampling = fancy ? TRUE : FALSE;
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  // jpeg_read_scanlines advances output_scanline, which picks the next row's offset of width * 3
  // bytes.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &out.rgb[static_cast<size_t>(cinfo.output_scanline) * out.width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}
}  // namespace

DecodedJpeg DecodeJpegFile(const std::string& path, bool fancyUpsampling) {
  DecodedJpeg out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A path that cannot be opened returns ok false with every field at its default.
  if (!file) return out;
  out.ok = Decode(file, fancyUpsampling, out);
  std::fclose(file);
  return out;
}
