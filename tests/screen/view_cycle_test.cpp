// The view's refresh cycle: taking the unit's values over, forwarding status to a
// dialog, the guards, the start-up commands and what the idle screen shows.
#include <QImage>
#include <cstring>

#include "device/status_record.h"
#include "record/data_folder.h"
#include "view_fixture.h"
#include "widgets/color.h"

using namespace view_ctl;

namespace {

// Fixture that patches the link's status buffer byte by byte and then runs a single view update,
// so each test controls exactly which record the view sees.
class ViewCycle : public ViewFixture {
 protected:
  std::uint8_t* Record() { return frame->Link().link.StatusBuffer(); }
  // Values are copied in host byte order with memcpy, so offsets need no alignment; PutLong writes
  // 4 bytes, PutWord 2.
  void PutWord(std::size_t offset, std::uint16_t value) { std::memcpy(Record() + offset, &value, 2); }
  void PutLong(std::size_t offset, std::int32_t value) { std::memcpy(Record() + offset, &value, 4); }
  // One view update on the record as patched (no tick in between).
  void Update() {
    // The update command is handled directly, and Deliver then flushes the commands it posts, such
    // as the status forward to a dialog.
    view->OnCommand(ID_APM_UPD_VIEW);
    Deliver();
  }
  // Encoder block of the status record: stamp, flags, depth, step, words 58 and 60.
  void PutEncoder(std::uint16_t stamp, std::uint16_t step, std::uint16_t w58 = 1, std::uint16_t w60 = 0) {
    PutWord(48, stamp);
    // The flags word is written as 7 so a test can check that the view stores 0 instead.
    PutWord(50, 7);
    PutLong(52, 123456);
    PutWord(56, step);
    PutWord(58, w58);
    PutWord(60, w60);
  }
  void PutCircle(std::uint16_t stamp, std::uint16_t x, std::uint16_t y, std::uint16_t d, std::uint16_t flag = 1) {
    PutWord(68, stamp);
    PutWord(70, 99);
    PutWord(72, flag);
    PutWord(74, x);
    PutWord(76, y);
    PutWord(78, d);
  }
};

// The cases bound each word: a step of 0 or 10001 is refused while 1 and 10000 are taken; word 58
// at 0 or 101 is refused and 100 is taken; word 60 at 2 is refused while 0 and 1 are taken.
TEST_F(ViewCycle, EncoderStepsOutside1To10000AreRefusedAndTheLastGoodOneStays) {
  ASSERT_TRUE(StartInitialised());
  SDepthBlock& block = frame->ParameterUnit().depthBlock;
  const struct { std::uint16_t step, w58, w60; bool taken; } cases[] = {
      {0, 1, 0, false},      // would divide by zero later
      {10001, 1, 0, false},  {10000, 1, 0, true}, {1, 1, 0, true},
      {500, 0, 0, false},    {500, 101, 0, false}, {500, 100, 1, true}, {500, 1, 2, false},
  };
  // Every case gets a fresh stamp, so a refusal can only come from the checked words and never
  // from a repeated stamp.
  std::uint16_t stamp = 0x4000;
  for (const auto& c : cases) {
    // The block is copied before the update so a refused record can be shown to leave it
    // untouched.
    const SDepthBlock before = block;
    PutEncoder(++stamp, c.step, c.w58, c.w60);
    Update();
    if (c.taken) {
      EXPECT_EQ(block.word0, stamp);
      EXPECT_EQ(block.encoderStep, c.step);
      EXPECT_EQ(block.flags, 0) << "the second word is cleared";
      EXPECT_EQ(block.depth, 123456);
      EXPECT_EQ(block.word10, c.w58);
      EXPECT_EQ(block.word12, c.w60);
    } else {
      EXPECT_EQ(block.word0, before.word0) << "step " << c.step << " w58 " << c.w58 << " w60 " << c.w60;
      EXPECT_EQ(block.encoderStep, before.encoderStep);
    }
  }
}

TEST_F(ViewCycle, ANewEncoderStepRecomputesTheLevelSpeeds) {
  ASSERT_TRUE(StartInitialised());
  const double before = view->LevelSpeed(3);
  PutEncoder(0x5001, 500);
  Update();
  // Setting the step to 500 must give exactly twice the earlier level speed, and the control shows
  // it to two decimals with the unit appended.
  EXPECT_DOUBLE_EQ(view->LevelSpeed(3), before * 2);
  EXPECT_EQ(Text(kLevelSpeed), QString::asprintf("%.2f m/min", before * 2));
}

TEST_F(ViewCycle, CircleIsTakenOnANewStampOnlyAndARefusedOneSetsTheViewFlag) {
  ASSERT_TRUE(StartInitialised());
  SmplCirParam& held = frame->ParameterUnit().sampleCircle;
  CLinkState& link = frame->Link().link;
  // With a diameter of 481 the circle is refused, its stamp is not kept, and bit 0 of the link's
  // view flags is raised.
  PutCircle(0x700, 360, 241, 481);  // diameter one too many
  Update();
  EXPECT_NE(held.stamp, 0x700);
  EXPECT_EQ(link.viewFlags & 1, 1);
  PutCircle(0x701, 360, 241, 400);
  Update();
  EXPECT_EQ(held.stamp, 0x701);
  EXPECT_EQ(held.reserved, 0);
  EXPECT_EQ(held.diameter, 400);
  EXPECT_EQ(link.viewFlags & 1, 0);
  // A 400 diameter centred at 241 on y gives a box from 41 to 441 on both axes.
  EXPECT_EQ(view->LiveView().Circle().EllipseBox(), (SmplCirRect{41, 41, 441, 441}));
  // Same stamp, other words: nothing is looked at.
  PutCircle(0x701, 100, 100, 100);
  Update();
  EXPECT_EQ(held.diameter, 400);
  EXPECT_EQ(link.viewFlags & 1, 0);
}

TEST_F(ViewCycle, SignalRecordFollowsItsStamp) {
  ASSERT_TRUE(StartInitialised());
  // The signal block is a stamp at offset 62 followed by four raw bytes at 64 to 67, taken as they
  // stand.
  PutWord(62, 0x0A0B);
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  std::memcpy(Record() + 64, bytes, 4);
  Update();
  EXPECT_EQ(frame->ParameterUnit().signal.stamp, 0x0A0B);
  EXPECT_EQ(std::memcmp(frame->ParameterUnit().signal.bytes, bytes, 4), 0);
}

// The copy the motor test opens from when the record is invalid: the typed
// fields of the last record the view took, cleared when the unit is gone.
TEST_F(ViewCycle, StatusCopyHoldsTheLastRecordsFieldsUntilTheUnitIsGone) {
  ASSERT_TRUE(StartInitialised());
  PutWord(28, 640);   // drive word, the motor speed setting
  // The view reads byte 26 as the winch byte, where 0xC0 means both running and lowering.
  Record()[26] = 0xC0;  // running, lowering
  // The negative speed is stored as its two's-complement word and must read back as a signed -640.
  PutWord(42, static_cast<std::uint16_t>(-640));
  PutWord(46, 0x0020);  // winch alarm
  Update();
  const status_record::SStatus& copy = view->StatusCopy();
  EXPECT_EQ(copy.drive, 640);
  EXPECT_TRUE(copy.Running());
  EXPECT_TRUE(copy.Lowering());
  EXPECT_EQ(copy.motorRpm, -640);
  EXPECT_EQ(copy.winchAlarm, 0x0020);
  EXPECT_EQ(view->CopyWinchByte(), 0xC0);
  // Losing the unit clears the copy, so a motor test opened afterwards starts from zeros.
  view->OnUnitGone();
  EXPECT_EQ(view->StatusCopy().drive, 0);
  EXPECT_FALSE(view->StatusCopy().Running());
  EXPECT_EQ(view->StatusCopy().motorRpm, 0);
}

TEST_F(ViewCycle, NoTakeoverDuringARun) {
  ASSERT_TRUE(StartInitialised());
  // While the fake run reports running, the view takes over neither the encoder block nor the
  // circle, even though both carry new stamps.
  run->running = true;
  const SDepthBlock before = frame->ParameterUnit().depthBlock;
  PutEncoder(0x6001, 400);
  PutCircle(0x6002, 360, 241, 200);
  Update();
  EXPECT_EQ(frame->ParameterUnit().depthBlock.encoderStep, before.encoderStep);
  EXPECT_NE(frame->ParameterUnit().sampleCircle.stamp, 0x6002);
}

TEST_F(ViewCycle, ARegisteredDialogGetsTheStatusAfterEveryValidUpdate) {
  ASSERT_TRUE(StartInitialised());
  struct CReceiver : QObject {
    // Every event is swallowed; only status update commands are counted.
    bool event(QEvent* e) override {
      if (e->type() == CCommandEvent::EventType() && static_cast<CCommandEvent*>(e)->Command() == ID_APM_UPD_STATUS)
        ++count;
      return true;
    }
    int count = 0;
  } receiver;
  view->SetStatusReceiver(&receiver);
  // TickMs(1000) is 63 ticks of 16 ms (1008 ms), in which 7 or 8 valid updates must each forward
  // the status once.
  TickMs(1000);
  EXPECT_GE(receiver.count, 7);
  EXPECT_LE(receiver.count, 8);
  view->SetStatusReceiver(nullptr);
  const int seen = receiver.count;
  TickMs(500);
  EXPECT_EQ(receiver.count, seen);
  // An invalid record: no forwarding.
  view->SetStatusReceiver(&receiver);
  // Zeroing the end marker makes the record invalid, so this update forwards nothing even with a
  // receiver set.
  PutWord(status_record::Field::kEndMarker.offset, 0);
  Update();
  EXPECT_EQ(receiver.count, seen);
}

TEST_F(ViewCycle, TheDepthDisplayFollowsTheUnitAndTheFirstRefreshIsCountedOnce) {
  ASSERT_TRUE(StartInitialised());
  EXPECT_EQ(view->FirstRefreshCount(), 1);
  Key(Qt::Key_Down);
  TickMs(3000);
  Key(Qt::Key_Space);
  TickMs(1000);
  const std::int32_t depth = unit.DepthUm();
  ASSERT_GT(depth, 0);
  // Integer division truncates micrometres to whole millimetres before the conversion to metres;
  // for example 1234567 µm becomes 1234000 and is shown as "1.234 m " with a trailing space.
  EXPECT_EQ(Text(kDepthDisplay), QString::asprintf("%.3f m ", depth / 1000 * 1000 / 1e6));
  view->OnUnitGone();
  EXPECT_EQ(view->FirstRefreshCount(), 0);
  EXPECT_EQ(view->CopyDepth(), 0);
  // The unit-gone notice is also passed on to the run control.
  EXPECT_EQ(run->calls.back(), "gone");
}

TEST_F(ViewCycle, AFrameIsConvertedAndPaintedIntoTheLiveSquare) {
  ASSERT_TRUE(StartInitialised());
  // 1500 ms of ticks gives the simulated unit time to deliver a frame.
  TickMs(1500);
  const QImage shot = view->grab().toImage();
  // The ring of the simulated wall is not black in the middle of the square's upper half.
  const QColor wall = shot.pixelColor(kLiveX + 241, kLiveY + 120);
  EXPECT_GT(wall.red() + wall.green() + wall.blue(), 60);
}

TEST_F(ViewCycle, IdleScreenShowsTheTitleBandTheCheckedSpeedAndTheLiveSquare) {
  ASSERT_TRUE(StartInitialised());
  TickMs(1500);
  view->SetFrameActive(true);
  QImage shot = view->grab().toImage();
  EXPECT_EQ(shot.pixelColor(800, 20), ToQColor(CKarvoView::kTitleIdle)) << "blue band while active";
  EXPECT_EQ(shot.pixelColor(150, 726), ToQColor(0x00FF00)) << "低速 checked";
  EXPECT_EQ(shot.pixelColor(150, 674), ToQColor(0x005500)) << "高速 not checked";
  EXPECT_EQ(shot.pixelColor(104, 122), QColor(Qt::black)) << "frame line of the live square";
  view->SetFrameActive(false);
  shot = view->grab().toImage();
  EXPECT_EQ(shot.pixelColor(800, 20), ToQColor(CKarvoView::kTitleInactive));
  // A dialog holding the live image: the square is grey.
  view->LendLiveImage();
  shot = view->grab().toImage();
  EXPECT_EQ(shot.pixelColor(kLiveX + 241, kLiveY + 120), QColor(0x80, 0x80, 0x80));
  view->TakeBackLiveImage();
}

TEST_F(ViewCycle, AtStartUpAMissingRecordFolderIsReportedAndThePickedOneStored) {
  // The stored folder does not exist, and the scripted picker answers with a folder that does.
  ASSERT_TRUE(document.WriteSaveFolder(folder.Folder() + "missing/"));
  std::filesystem::create_directories(folder.Path() / "picked");
  folderDialogs.pick = folder.Folder() + "picked/";
  StartUp();
  EXPECT_TRUE(view->WindowPlaced());
  ASSERT_EQ(folderDialogs.messages.size(), 1u);
  // The single message joins the not-found text and the set-folder text into one string.
  EXPECT_EQ(folderDialogs.messages[0], std::string(CDataFolder::kMsgFolderNotFound) + CDataFolder::kMsgSetFolder);
  EXPECT_EQ(document.SaveFolder(), folder.Folder() + "picked/");
  EXPECT_EQ(exitWatch.exits, 0);
}

TEST_F(ViewCycle, AtStartUpNoRecordFolderAtAllEndsTheProgram) {
  ASSERT_TRUE(document.WriteSaveFolder(folder.Folder() + "missing/"));
  // The picker holds no answer, and AskYesNo always returns false, so start-up ends in exactly one
  // exit command.
  StartUp();  // the picker is cancelled, the question answered no, no documents folder to fall back on
  EXPECT_EQ(exitWatch.exits, 1);
}

TEST_F(ViewCycle, AtStartUpAGoodRecordFolderAsksNothing) {
  // The fixture's constructor already stored the existing temporary folder, so start-up finds it
  // and asks nothing.
  StartUp();
  EXPECT_TRUE(folderDialogs.messages.empty());
  EXPECT_EQ(exitWatch.exits, 0);
}

}  // namespace
