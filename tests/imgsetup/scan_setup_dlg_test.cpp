// The scan setup as the operator uses it: offscreen, keys and clicks on the
// real widgets, against the simulated unit with the fake clock.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSettings>
#include <QTest>
#include <fstream>

#include "platform/karvo_doc.h"
#include "device/unit_usb_cap.h"
#include "dialog_fixture.h"
#include "imgsetup/scan_setup_dlg.h"
#include "imgsetup_fixture.h"
#include "support/temp_dir.h"
#include "widgets/color_face_button.h"
#include "widgets/color_text_ctl.h"

namespace {

class ScanSetupDlg : public ImgSetupMixin<DialogFixture> {
 protected:
  void SetUp() override {
    ImgSetupMixin<DialogFixture>::SetUp();
    // What the link posts reaches its window as it would through the event loop.
    poster.onPost = [](PostTarget target, std::uint32_t command) {
      QCoreApplication::postEvent(const_cast<QObject*>(static_cast<const QObject*>(target)),
                                  new CCommandEvent(command));
    };
  }
  void TearDown() override {
    // Cleared before the base teardown, so posts made while the fixture shuts down no longer turn
    // into events.
    poster.onPost = nullptr;
    ImgSetupMixin<DialogFixture>::TearDown();
  }
  std::unique_ptr<CScanSetupDlg> Open(bool developer = true) {
    // Built with no document. Developer mode shows the extra controls, as the developer test
    // checks.
    auto dialog = std::make_unique<CScanSetupDlg>(Link(), host, nullptr, developer);
    ShowActive(*dialog);
    return dialog;
  }
  // Ticks with the posted commands delivered after each.
  void Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Tick();
      // Only command events are delivered, right after each tick, so frame and status posts reach
      // the dialog without running the whole event loop.
      QCoreApplication::sendPostedEvents(nullptr, CCommandEvent::EventType());
    }
  }
  // A view update with its status update forwarded to the receiver.
  void ViewRound() {
    ViewUpdate();
    // The status update goes to whatever receiver the host holds, which is the dialog while it is
    // open.
    host.PostStatusUpdate();
  }
  static std::string Position(CScanSetupDlg& d) {
    return Child<CColorTextCtl>(d, CScanSetupDlg::kPosition)->text().toStdString();
  }
  static QColor ConfirmFace(CScanSetupDlg& d) {
    return Child<CColorFaceButton>(d, CScanSetupDlg::kConfirm)->FaceShown();
  }
};

TEST_F(ScanSetupDlg, OpeningTakesTheLiveImageAndClosingGivesItBack) {
  auto dialog = Open();
  EXPECT_EQ(host.receiver, CQtCommandPoster::TargetOf(dialog.get()));
  EXPECT_EQ(cap.NotifyWindow(), CQtCommandPoster::TargetOf(dialog.get()));
  EXPECT_TRUE(cap.IsLive());

  // Frames arrive and the picture shows the ring, not black.
  const QColor before = dialog->Picture().pixelColor(300, 150);
  EXPECT_EQ(before, QColor(Qt::black));
  // 80 ticks give the capture time to deliver frames, which draw the ring over the black.
  Run(80);
  EXPECT_NE(dialog->Picture().pixelColor(300, 150), QColor(Qt::black));

  Click(*dialog, CScanSetupDlg::kClose);
  EXPECT_FALSE(dialog->isVisible());
  // Closing releases the status receiver and the frame notifications and stops live capture.
  EXPECT_EQ(host.receiver, nullptr);
  EXPECT_EQ(cap.NotifyWindow(), nullptr);
  EXPECT_FALSE(cap.IsLive());
  // Nothing was sent for the circle.
  EXPECT_TRUE(Received(0x83).empty());
}

TEST_F(ScanSetupDlg, WithoutAReadyLinkNothingIsTakenAndConfirmSendsNothing) {
  ctx.link.unitReady = false;
  auto dialog = Open();
  // With the link not ready the dialog takes neither the status receiver nor the frames.
  EXPECT_EQ(host.receiver, nullptr);
  EXPECT_NE(cap.NotifyWindow(), CQtCommandPoster::TargetOf(dialog.get()));
  EXPECT_FALSE(dialog->Takeover().HasFrames());
  QTest::keyClick(dialog.get(), Qt::Key_Up);
  Click(*dialog, CScanSetupDlg::kConfirm);
  EXPECT_TRUE(Received(0x83).empty());
  // Red marks an unconfirmed circle. It stays red because the confirm sent nothing.
  EXPECT_EQ(ConfirmFace(*dialog), QColor(255, 0, 0));
  // Set back so the fixture's teardown runs on a ready link.
  ctx.link.unitReady = true;
}

TEST_F(ScanSetupDlg, KeysMoveAndSizeTheCircleOnThePicture) {
  auto dialog = Open();
  EXPECT_EQ(Position(*dialog), "[ 360 , 241 ] dia: 400");
  // Kept so the test can check that the drawn box follows each move and returns exactly.
  const SmplCirRect box = dialog->Circle().EllipseBox();
  QTest::keyClick(dialog.get(), Qt::Key_Up);
  EXPECT_EQ(Position(*dialog), "[ 360 , 236 ] dia: 400");
  EXPECT_EQ(dialog->Circle().EllipseBox().top, box.top - 5);
  QTest::keyClick(dialog.get(), Qt::Key_Right);
  // F5 reduces 400 to 390, twice the default size step of 5. F6 then enlarges by the same amount.
  QTest::keyClick(dialog.get(), Qt::Key_F5);
  EXPECT_EQ(Position(*dialog), "[ 365 , 236 ] dia: 390");
  QTest::keyClick(dialog.get(), Qt::Key_F6);
  QTest::keyClick(dialog.get(), Qt::Key_Down);
  QTest::keyClick(dialog.get(), Qt::Key_Left);
  EXPECT_EQ(Position(*dialog), "[ 360 , 241 ] dia: 400");
  EXPECT_EQ(dialog->Circle().EllipseBox(), box);
  // Up stops where the circle would leave the frame.
  for (int i = 0; i < 20; ++i) Click(*dialog, CScanSetupDlg::kUp);
  EXPECT_EQ(Position(*dialog), "[ 360 , 206 ] dia: 400");
}

TEST_F(ScanSetupDlg, TheConfirmButtonShowsAnUnconfirmedCircleUntilTheUnitTookIt) {
  auto dialog = Open();
  const QColor normal = ConfirmFace(*dialog);
  QTest::keyClick(dialog.get(), Qt::Key_Right);
  // A move away from the confirmed circle turns the face red, and moving back restores the normal
  // face.
  EXPECT_EQ(ConfirmFace(*dialog), QColor(255, 0, 0));
  QTest::keyClick(dialog.get(), Qt::Key_Left);
  EXPECT_EQ(ConfirmFace(*dialog), normal);

  // A refused request keeps the look and the unit's circle.
  QTest::keyClick(dialog.get(), Qt::Key_Down);
  // Refuses the reply word of the next circle request.
  RefuseNext(0x83, false);
  Click(*dialog, CScanSetupDlg::kConfirm);
  EXPECT_EQ(ConfirmFace(*dialog), QColor(255, 0, 0));
  EXPECT_EQ(unit.SampleCircle()[4], 241);
  // The confirm button is left unchecked after the click.
  EXPECT_FALSE(Child<CColorFaceButton>(*dialog, CScanSetupDlg::kConfirm)->GetCheck());

  // Taken: the block reaches the unit, the look goes back to normal.
  unit.ClearHistory();
  Click(*dialog, CScanSetupDlg::kConfirm);
  EXPECT_EQ(ConfirmFace(*dialog), normal);
  const auto sent = Received(0x83);
  ASSERT_EQ(sent.size(), 1u);
  // Bytes 6, 8 and 10 hold the big-endian words for centre x, centre y and diameter.
  EXPECT_EQ(Be16(&sent[0].data[6]), 360);
  EXPECT_EQ(Be16(&sent[0].data[8]), 246);
  EXPECT_EQ(Be16(&sent[0].data[10]), 400);
  EXPECT_EQ(unit.SampleCircle()[4], 246);

  // The unit's new stamp comes back through the view; the dialog takes it.
  const std::uint16_t stamp = dialog->Logic().Confirmed().stamp;
  ViewRound();
  EXPECT_NE(dialog->Logic().Confirmed().stamp, stamp);
  // Word 0 of the unit's circle is the stamp the dialog now holds.
  EXPECT_EQ(dialog->Logic().Confirmed().stamp, unit.SampleCircle()[0]);
  EXPECT_EQ(Position(*dialog), "[ 360 , 246 ] dia: 400");
}

TEST_F(ScanSetupDlg, ANewCircleFromTheUnitReplacesTheWorkingCircle) {
  auto dialog = Open();
  QTest::keyClick(dialog.get(), Qt::Key_Up);
  UnitCircle(300, 200, 300);
  // A status update alone brings the unit's new circle into the dialog.
  host.PostStatusUpdate();
  EXPECT_EQ(Position(*dialog), "[ 300 , 200 ] dia: 300");
  // The modified look stays as it was.
  EXPECT_EQ(ConfirmFace(*dialog), QColor(255, 0, 0));
}

TEST_F(ScanSetupDlg, TheCrosshairGoesThroughTheCircleCentre) {
  auto dialog = Open();
  dialog->findChild<QCheckBox*>(QString::number(CScanSetupDlg::kCrosshair))->click();
  EXPECT_TRUE(dialog->Crosshair());
  // The crosshair is drawn in the colour of the circle's thin pen.
  const QColor colour = dialog->Circle().ThinPen().color();
  EXPECT_EQ(dialog->Picture().pixelColor(320, 5), colour);
  EXPECT_EQ(dialog->Picture().pixelColor(5, 241), colour);
  QTest::keyClick(dialog.get(), Qt::Key_Down);
  // The horizontal line follows centre y from 241 to 246, so row 241 loses the line colour.
  EXPECT_EQ(dialog->Picture().pixelColor(5, 246), colour);
  EXPECT_NE(dialog->Picture().pixelColor(5, 241), colour);
}

TEST_F(ScanSetupDlg, DeveloperControlsAreShownOnlyInDeveloperMode) {
  for (bool developer : {false, true}) {
    auto dialog = Open(developer);
    // Each developer-only control is hidden when developer is false and shown when it is true. The
    // colour choice shows in both modes.
    for (int control : {CScanSetupDlg::kSignal, CScanSetupDlg::kPosition, CScanSetupDlg::kThickness,
                        CScanSetupDlg::kMoveStep, CScanSetupDlg::kSizeStep})
      EXPECT_EQ(Child(*dialog, control)->isVisible(), developer) << control;
    EXPECT_TRUE(Child(*dialog, CScanSetupDlg::kColour)->isVisible());
  }
}

TEST_F(ScanSetupDlg, StepChoicesChangeTheStepsAndColoursAreSaved) {
  CTempDir dir;
  // Settings are redirected to a temporary folder, so the saves below and the reread document both
  // use it.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.Folder()));
  CKarvoDoc doc;
  doc.OnNewDocument();
  CScanSetupDlg dialog(Link(), host, &doc, true);
  ShowActive(dialog);
  Child<QComboBox>(dialog, CScanSetupDlg::kMoveStep)->setCurrentIndex(0);
  QTest::keyClick(&dialog, Qt::Key_Up);
  // Move step item 0 gives a step of 1, so 241 becomes 240.
  EXPECT_EQ(Position(dialog), "[ 360 , 240 ] dia: 400");
  Child<QComboBox>(dialog, CScanSetupDlg::kSizeStep)->setCurrentIndex(1);
  QTest::keyClick(&dialog, Qt::Key_F6);
  // Size step item 1 gives 2, and F6 adds twice that, so 400 becomes 404.
  EXPECT_EQ(Position(dialog), "[ 360 , 240 ] dia: 404");
  Child<QComboBox>(dialog, CScanSetupDlg::kThickness)->setCurrentIndex(0);
  EXPECT_EQ(dialog.Circle().Thickness(), 1);
  Child<QComboBox>(dialog, CScanSetupDlg::kColour)->setCurrentIndex(3);
  EXPECT_EQ(prm.circleDisplay.colourIndex, 11);
  EXPECT_EQ(dialog.Circle().Colour(), 0xFFFF00u);

  // A fresh document rereads the stored values, which shows each choice was saved and not only
  // applied.
  CKarvoDoc reread;
  reread.OnNewDocument();
  EXPECT_EQ(reread.SplMoveStep(), 1);
  EXPECT_EQ(reread.SplSizeStep(), 2);
  EXPECT_EQ(reread.SplLnThick(), 1);
  EXPECT_EQ(reread.SplLnColor(), 0xFFFF00u);
  EXPECT_TRUE(messages.empty());

  // A store that cannot be written says so.
  std::ofstream(dir.Folder() + "blocker") << "a file where a folder should be";
  // The file named blocker was written where this path expects a folder, so the next save fails.
  // The dialog reports exactly one message.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(dir.Folder() + "blocker/config"));
  Child<QComboBox>(dialog, CScanSetupDlg::kMoveStep)->setCurrentIndex(2);
  EXPECT_EQ(messages, std::vector<std::string>{"設定を保存できませんでした。"});
}

TEST_F(ScanSetupDlg, TheSignalButtonOpensTheSignalSetupOnTheParameterUnit) {
  auto dialog = Open();
  int opened = 0;
  // The injected opener records the parent and the parameter unit it gets instead of showing the
  // signal setup.
  dialog->SetSignalSetup([&](QWidget* parent, CUnitUsbPrm& p) {
    EXPECT_EQ(parent, dialog.get());
    EXPECT_EQ(&p, &prm);
    ++opened;
  });
  Click(*dialog, CScanSetupDlg::kSignal);
  EXPECT_EQ(opened, 1);
}

}  // namespace
