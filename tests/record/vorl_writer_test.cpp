#include "record/vorl_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "record/vorl_file.h"
#include "support/failing_sync.h"
#include "support/temp_dir.h"

namespace {

CVorlHeader RunHeader(int pixels) {
  CVorlHeader h;
  h.m_year = 2025;
  h.m_month = 1;
  h.m_day = 2;
  h.m_pixelsPerLine = pixels;
  h.m_countsPerLine = pixels == 720 ? 1 : 2;  // 250 um or 500 um per line
  h.m_startDepthM = 0.75;
  h.StampFromDateTime();
  return h;
}

std::vector<std::uint8_t> Line(int pixels, int value) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(pixels) * 3, static_cast<std::uint8_t>(value));
}

TEST(VorlWriter, WrittenRunReadsBackWithItsDepthTags) {
  CTempDir dir;
  const std::string path = (dir.Path() / "000.vorlx").string();
  CVorlHeader header = RunHeader(720);
  CVorlWriter writer;
  ASSERT_TRUE(writer.Create(path, header));
  EXPECT_EQ(writer.RecordSize(), 2164);
  EXPECT_EQ(writer.RefreshInterval(), 2000);  // 0.5 m of 250 um lines
  // Depth tags count distance in 0.01 mm: line step 250 um -> 25 per record.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(writer.AppendRecord(i * 25, Line(720, i)));
  EXPECT_EQ(writer.RecordsWritten(), 12);
  ASSERT_TRUE(writer.Close());

  EXPECT_EQ(std::filesystem::file_size(path), 512u + 12u * 2164u);
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.Header().m_formatVersion, 600);
  EXPECT_EQ(file.Header().m_direction, 'D');
  EXPECT_EQ(file.PixelsPerLine(), 720);
  EXPECT_EQ(file.StartUm(), 750000);
  EXPECT_EQ(file.UsableLines(), 12);
  std::vector<std::uint8_t> records(12 * 2164);
  ASSERT_EQ(file.ReadRecords(12, records.data()), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(CVorlFile::DepthTag(records.data() + i * 2164), i * 25);
    EXPECT_EQ(records[i * 2164 + 4 + 719 * 3], i);
  }
}

TEST(VorlWriter, TenthRecordOfA500MicronRunIsTagged450) {
  CTempDir dir;
  const std::string path = (dir.Path() / "001.vorlx").string();
  CVorlHeader header = RunHeader(360);
  CVorlWriter writer;
  ASSERT_TRUE(writer.Create(path, header));
  EXPECT_EQ(writer.RefreshInterval(), 1000);
  // The run's own bookkeeping: distance in um, tag = distance / 10.
  std::int32_t distanceUm = 0;
  for (int i = 0; i < 10; ++i, distanceUm += 500) ASSERT_TRUE(writer.AppendRecord(distanceUm / 10, Line(360, 0)));
  ASSERT_TRUE(writer.Close());
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  std::vector<std::uint8_t> records(10 * 1084);
  ASSERT_EQ(file.ReadStoredRecords(0, 10, records.data()), 10);
  EXPECT_EQ(CVorlFile::DepthTag(records.data()), 0);
  EXPECT_EQ(CVorlFile::DepthTag(records.data() + 9 * 1084), 450);
}

TEST(VorlWriter, NeverOverwritesAnEarlierRecordAndRefusesWrongLines) {
  CTempDir dir;
  const auto earlier = dir.Path() / "002.vorlx";
  { std::ofstream(earlier) << std::string(5000, 'x'); }
  CVorlHeader header = RunHeader(360);
  CVorlWriter writer;
  EXPECT_FALSE(writer.Create(earlier.string(), header));
  EXPECT_EQ(writer.Failure(), VorlWriteFailure::Create);
  EXPECT_EQ(writer.SystemError(), EEXIST);
  EXPECT_EQ(std::filesystem::file_size(earlier), 5000u);

  const auto path = dir.Path() / "003.vorlx";
  ASSERT_TRUE(writer.Create(path.string(), header));
  EXPECT_EQ(std::filesystem::file_size(path), 512u);
  EXPECT_FALSE(writer.AppendRecord(0, Line(720, 0)));
  EXPECT_EQ(writer.Failure(), VorlWriteFailure::RecordSize);
  std::vector<std::uint8_t> raw(1084, 0);
  EXPECT_TRUE(writer.AppendRawRecord(raw));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(std::filesystem::file_size(path), 512u + 1084u);
}

TEST(VorlWriter, CreateFailsWhereNoFileCanBe) {
  CTempDir dir;
  const auto plain = dir.Path() / "plain";
  { std::ofstream(plain) << "x"; }
  const auto gone = dir.Path() / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::remove(gone);  // the folder vanished before the run
  const std::string paths[] = {(plain / "000.vorlx").string(), (gone / "000.vorlx").string(),
                               dir.Path().string()};
  for (const std::string& path : paths) {
    CVorlHeader header = RunHeader(360);
    CVorlWriter writer;
    EXPECT_FALSE(writer.Create(path, header)) << path;
    EXPECT_EQ(writer.Failure(), VorlWriteFailure::Create) << path;
    EXPECT_NE(writer.SystemError(), 0);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.AppendRecord(0, Line(360, 0)));
    EXPECT_EQ(writer.Failure(), VorlWriteFailure::NotOpen);
  }
}

// Runs in a child process: the "disk" is full after 300 bytes.
[[noreturn]] void CreateOnAFullDisk(const std::string& path) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{300, 300};
  setrlimit(RLIMIT_FSIZE, &limit);
  CVorlHeader header = RunHeader(360);
  CVorlWriter writer;
  if (writer.Create(path, header)) _exit(10);
  if (writer.Failure() != VorlWriteFailure::HeaderWrite) _exit(11);
  if (writer.SystemError() != EFBIG) _exit(12);
  _exit(0);
}

TEST(VorlWriterDeathTest, HeaderThatDoesNotFitIsReportedAndTheFileRemoved) {
  CTempDir dir;
  const std::string path = (dir.Path() / "004.vorlx").string();
  EXPECT_EXIT(CreateOnAFullDisk(path), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A disk that fills up mid-run, made with the file size limit of a child
// process: the failed record is reported, cut off again, and the records
// before it stay whole and readable.
// Runs in a child process: fills the "disk" after five records.
[[noreturn]] void WriteUntilTheDiskIsFull(const std::string& path) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{512 + 5 * 1084 + 600, 512 + 5 * 1084 + 600};
  setrlimit(RLIMIT_FSIZE, &limit);
  CVorlHeader header = RunHeader(360);
  CVorlWriter writer;
  if (!writer.Create(path, header)) _exit(10);
  for (int i = 0; i < 5; ++i)
    if (!writer.AppendRecord(i * 50, Line(360, i))) _exit(11);
  if (writer.AppendRecord(250, Line(360, 5))) _exit(12);
  if (writer.Failure() != VorlWriteFailure::RecordWrite) _exit(13);
  if (writer.AppendRecord(300, Line(360, 6))) _exit(14);  // still full
  if (!writer.Close()) _exit(15);
  _exit(0);
}

TEST(VorlWriterDeathTest, DiskFullMidRunKeepsTheFileOnRecordBoundaries) {
  CTempDir dir;
  const std::string path = (dir.Path() / "003.vorlx").string();
  EXPECT_EXIT(WriteUntilTheDiskIsFull(path), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(std::filesystem::file_size(path), 512u + 5u * 1084u);
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.StoredRecords(), 5);
  EXPECT_EQ(file.TrailingBytes(), 0);
}

// The run's end: writing stops at once, the final sync and close happen on a
// worker thread, and their outcome is still the writer's to report.
TEST(VorlWriter, CloseInBackgroundStopsWritingAtOnceAndKeepsTheFinalSyncsOutcome) {
  CTempDir dir;
  const std::string path = (dir.Path() / "004.vorlx").string();
  {
    CVorlHeader header = RunHeader(720);
    CVorlWriter writer;
    ASSERT_TRUE(writer.Create(path, header));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.AppendRecord(i * 25, Line(720, i)));
    writer.CloseInBackground();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.AppendRecord(75, Line(720, 3)));
    EXPECT_EQ(writer.Failure(), VorlWriteFailure::NotOpen);
    EXPECT_TRUE(writer.FinishClose());
    EXPECT_TRUE(writer.FinishClose()) << "nothing outstanding any more";
    EXPECT_EQ(DescriptorOf(path), -1);
    EXPECT_EQ(std::filesystem::file_size(path), 512u + 3u * 2164u);

    // The next run's file waits for nothing but opens at once after a background close.
    CVorlHeader next = RunHeader(360);
    const std::string second = (dir.Path() / "005.vorlx").string();
    ASSERT_TRUE(writer.Create(second, next));
    ASSERT_TRUE(writer.AppendRecord(0, Line(360, 9)));
    writer.CloseInBackground();
  }  // the end of the writer finishes the close
  EXPECT_EQ(DescriptorOf((dir.Path() / "005.vorlx").string()), -1);
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "005.vorlx"), 512u + 1084u);

  // A final sync that fails is told by FinishClose, with its reason.
  const std::string failing = (dir.Path() / "006.vorlx").string();
  CVorlHeader header = RunHeader(720);
  CVorlWriter writer;
  ASSERT_TRUE(writer.Create(failing, header));
  ASSERT_TRUE(writer.AppendRecord(0, Line(720, 1)));
  ASSERT_TRUE(BreakSyncOf(failing));
  writer.CloseInBackground();
  EXPECT_FALSE(writer.FinishClose());
  EXPECT_EQ(writer.Failure(), VorlWriteFailure::Sync);
  EXPECT_NE(writer.FailureText().find("durable"), std::string::npos) << writer.FailureText();
  EXPECT_EQ(std::filesystem::file_size(failing), 512u + 2164u) << "what was written stays";
}

// A refresh point's sync runs behind the records; when it fails, the next
// refresh point says so (the record that reached it is written), and so does the close.
TEST(VorlWriter, ARefreshSyncThatFailsIsToldAtTheNextRefreshPoint) {
  CTempDir dir;
  const std::string path = (dir.Path() / "007.vorlx").string();
  CVorlHeader header = RunHeader(360);
  CVorlWriter writer;
  ASSERT_TRUE(writer.Create(path, header));
  const int interval = writer.RefreshInterval();
  ASSERT_EQ(interval, 1000);  // 0.5 m of 500 um lines
  ASSERT_TRUE(BreakSyncOf(path));
  for (int i = 0; i < interval; ++i) ASSERT_TRUE(writer.AppendRecord(i * 50, Line(360, i))) << i;
  for (int i = interval; i < 2 * interval - 1; ++i) ASSERT_TRUE(writer.AppendRecord(i * 50, Line(360, i))) << i;
  EXPECT_FALSE(writer.AppendRecord(0, Line(360, 0)));
  EXPECT_EQ(writer.Failure(), VorlWriteFailure::Sync);
  EXPECT_EQ(writer.RecordsWritten(), 2 * interval) << "the record itself was written";
  EXPECT_EQ(writer.DurableRecords(), 0);
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(writer.Failure(), VorlWriteFailure::Sync);
}

// Only a sync that succeeded makes records count as durable.
TEST(VorlWriter, DurableRecordsFollowTheSyncsThatSucceeded) {
  CTempDir dir;
  const std::string path = (dir.Path() / "008.vorlx").string();
  CVorlHeader header = RunHeader(360);
  CVorlWriter writer;
  ASSERT_TRUE(writer.Create(path, header));
  const int interval = writer.RefreshInterval();
  for (int i = 0; i < interval + 7; ++i) ASSERT_TRUE(writer.AppendRecord(i * 50, Line(360, 0))) << i;
  EXPECT_TRUE(writer.PollRefreshSync());
  EXPECT_LE(writer.DurableRecords(), interval) << "not past the refresh point before a sync covered more";
  ASSERT_TRUE(writer.Sync());
  EXPECT_EQ(writer.DurableRecords(), interval + 7);
  ASSERT_TRUE(writer.AppendRecord(0, Line(360, 0)));
  EXPECT_EQ(writer.DurableRecords(), interval + 7);
  ASSERT_TRUE(writer.Close());
}

// A removed file (or folder) still takes writes through the open descriptor;
// only its link count tells that nothing written can ever be read.
TEST(VorlWriter, AFileWhoseFolderWasRemovedIsToldWhileWritesStillSucceed) {
  CTempDir dir;
  const std::filesystem::path folder = dir.Path() / "run";
  std::filesystem::create_directory(folder);
  const std::string path = (folder / "009.vorlx").string();
  CVorlHeader header = RunHeader(720);
  CVorlWriter writer;
  ASSERT_TRUE(writer.Create(path, header));
  ASSERT_TRUE(writer.AppendRecord(0, Line(720, 1)));
  EXPECT_TRUE(writer.StillOnDisk());
  EXPECT_EQ(writer.Failure(), VorlWriteFailure::None);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(writer.AppendRecord(25, Line(720, 2))) << "the write itself does not tell";
  EXPECT_FALSE(writer.StillOnDisk());
  EXPECT_EQ(writer.Failure(), VorlWriteFailure::Removed);
  EXPECT_NE(writer.FailureText().find("removed"), std::string::npos) << writer.FailureText();
  writer.CloseInBackground();
  EXPECT_FALSE(writer.StillOnDisk()) << "nothing open";
  EXPECT_EQ(writer.Failure(), VorlWriteFailure::NotOpen);
}

}  // namespace
