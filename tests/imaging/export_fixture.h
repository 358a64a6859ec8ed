#pragma once
// What the export tests share: the view's depth-axis configuration and a
// folder to write record files into and export them from.
#include <gtest/gtest.h>

#include <string>

#include "box_text_renderer.h"
#include "imaging/axis_canvas.h"
#include "imaging/dev_img_export.h"
#include "record_fixture.h"
#include "support/temp_dir.h"

// The view's configuration with a label of 42 x 23 pixels: left margin 60 as in the
// worked example of a 788-pixel canvas.
inline SDevImgExportSetup ViewExportSetup() {
  SDevImgExportSetup setup;
  setup.axis.SetKind(0, 0);
  setup.axis.SetStyle(3, 4, 2);
  setup.axis.SetTextFormat(kAxisTextRight | kAxisTextVCenter | kAxisTextSingleLine | kAxisTextNoClip);
  setup.axis.SetLabelSize(42, 23);
  setup.axis.SetShortTicks(true);
  setup.leftMargin = 42 + 18;
  return setup;
}

// The number after "key": in a one-line JSON text (first occurrence after `from`).
inline long long JsonNumber(const std::string& json, const std::string& key, size_t from = 0) {
  const size_t at = json.find("\"" + key + "\":", from);
  if (at == std::string::npos) return -999999999;
  return std::stoll(json.substr(at + key.size() + 3));
}

// Writes a record file of `layout` as `name` in `dir`; its path.
inline std::string RecordIn(const CTempDir& dir, const SRecordLayout& layout, const std::string& name) {
  const std::string path = (dir.Path() / name).string();
  EXPECT_TRUE(WriteRecordFile(path, layout));
  return path;
}

// An exporter with box labels over a fresh folder; record files named `recordName` unless told.
class ExportFolderTest : public ::testing::Test {
 protected:
  explicit ExportFolderTest(std::string recordName = "run.vorlx") : m_recordName(std::move(recordName)) {}
  std::string Record(const SRecordLayout& layout) { return RecordIn(dir, layout, m_recordName); }
  std::string Record(const SRecordLayout& layout, const std::string& name) { return RecordIn(dir, layout, name); }

  CTempDir dir;
  CBoxTextRenderer text;
  CDevImgExport exporter{ViewExportSetup(), &text};

 private:
  std::string m_recordName;
};
