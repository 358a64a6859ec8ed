// Every reader against the broken-file corpus: the file reader names the
// field that makes a header unusable, the check reports it, and the export
// refuses the file before it reads a record.
#include <gtest/gtest.h>

#include "imaging/dev_img_export.h"
#include "imaging/dev_img_row_sink.h"
#include "record/vorl_check.h"
#include "record/vorl_file.h"
#include "support/temp_dir.h"
#include "vorl_broken_files.h"

namespace {

using vorltest::BrokenFile;

// Any row reaching it means the export went on with a file it should have refused.
class CNoRowsSink : public IDevImgRowSink {
 public:
  // Fails the test if reached and returns false, so an export that wrongly went on would still
  // stop before any rows.
  bool Begin(int, int) override {
    ADD_FAILURE() << "the export began a picture";
    return false;
  }
  // Refusing the rows and the finish as well means no later step could complete a picture even if
  // Begin were passed.
  bool WriteRows(const uint8_t*, std::ptrdiff_t, int) override { return false; }
  bool Finish() override { return false; }
  void Abort() override {}
};

// Each parameter is one corpus file, written into a fresh temporary directory owned by the
// fixture.
class VorlBrokenFile : public ::testing::TestWithParam<BrokenFile> {
 protected:
  // The file is named after its defect, so a failing test points at the corpus entry. EXPECT keeps
  // the test running if the write fails, and the checks after it then report.
  std::string Write() {
    const auto path = m_dir.Path() / (std::string(GetParam().name) + ".vorlx");
    EXPECT_TRUE(vorltest::WriteFile(path, GetParam().bytes));
    return path.string();
  }
  CTempDir m_dir;
};

TEST_P(VorlBrokenFile, FileReaderNamesTheFieldAndKeepsNothingOpen) {
  const BrokenFile& c = GetParam();
  const std::string path = Write();
  CVorlFile file;
  EXPECT_EQ(file.Open(path), c.failure == VorlOpenFailure::None);
  EXPECT_EQ(file.Failure(), c.failure);
  EXPECT_EQ(file.HeaderError().fault, c.fault);
  // The field is compared only when a fault is expected, since a header without a fault names no
  // field.
  if (c.fault != EVorlHeaderFault::None) {
    EXPECT_EQ(file.HeaderError().field, c.field);
  }
  // A refused open must set error code 1, give a failure text that contains the finding, and leave
  // the reader closed.
  if (c.failure != VorlOpenFailure::None) {
    EXPECT_EQ(file.ErrorCode(), 1);
    EXPECT_NE(file.FailureText().find(c.finding), std::string::npos) << file.FailureText();
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_P(VorlBrokenFile, CheckReportsTheDefectAsAProblem) {
  const BrokenFile& c = GetParam();
  const VorlCheckResult result = CheckVorlFile(Write());
  // Every corpus file is a Problem to the check, even one that opens, so the check must see
  // defects that Open lets through.
  EXPECT_EQ(result.status, VorlCheckResult::Status::Problem);
  bool found = false;
  // The finding may appear as part of any one of the findings, not just the first.
  for (const std::string& finding : result.findings) found = found || finding.find(c.finding) != std::string::npos;
  EXPECT_TRUE(found) << "\"" << c.finding << "\" not among " << ::testing::PrintToString(result.findings);
}

// A separate suite, so only files whose open fails get the export test.
class VorlRefusedFile : public VorlBrokenFile {};

TEST_P(VorlRefusedFile, ExportRefusesItBeforeReadingARecord) {
  const BrokenFile& c = GetParam();
  CDevImgExport exporter(SDevImgExportSetup{}, nullptr);
  CNoRowsSink sink;
  EXPECT_EQ(exporter.Compose(Write(), sink), EDevImgExport::kOpenFailed);
  EXPECT_NE(exporter.ErrorText().find(c.finding), std::string::npos) << exporter.ErrorText();
}

// Keeps only the entries with an open failure. Moving out of the temporary that BrokenFiles()
// returns is allowed because the loop keeps it alive until the loop ends.
std::vector<BrokenFile> RefusedFiles() {
  std::vector<BrokenFile> refused;
  for (BrokenFile& file : vorltest::BrokenFiles())
    if (file.failure != VorlOpenFailure::None) refused.push_back(std::move(file));
  return refused;
}

// The defect name becomes the test name, so each name must be unique and made only of letters,
// digits and underscores, as gtest requires.
const auto kName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Corpus, VorlBrokenFile, ::testing::ValuesIn(vorltest::BrokenFiles()), kName);
INSTANTIATE_TEST_SUITE_P(Corpus, VorlRefusedFile, ::testing::ValuesIn(RefusedFiles()), kName);

}  // namespace
