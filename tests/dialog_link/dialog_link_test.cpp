// The service and image setup dialogs with the device link on a thread of its
// own: every action reaches the unit from the link's thread, status updates
// and frames are read there, and work the link did not run sends nothing and
// shows as a command the unit did not take. A dialog that touches the link
// outside the executor finds junk there or loses what it wrote (every build),
// races with the link's step (ThreadSanitizer build), and still sends while
// the link refuses (every build).
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device/motion_commands.h"
#include "dialog_link_fixture.h"
#include "imgsetup/img_setup_openers.h"
#include "imgsetup/scan_setup_dlg.h"
#include "imgsetup/signal_setup_dlg.h"
#include "platform/command_ids.h"
#include "platform/posted_command.h"
#include "service/dep_prec_mov_dlg.h"
#include "service/enc_setup_dlg.h"
#include "service/motor_test_dlg.h"
#include "widgets/color_str_ctl.h"

namespace {

using PrecDlg = CDepPrecMovDlg;
using MotorDlg = CMotorTestDlg;
using EncDlg = CEncSetupDlg;
using ScanDlg = CScanSetupDlg;
using SignalDlg = CSignalSetupDlg;

class DialogLinkTest : public DialogLinkFixture {
 public:
  // For the table's rows.
  using DialogLinkFixture::Child;
  using DialogLinkFixture::Click;
  using DialogLinkFixture::host;
  using DialogLinkFixture::prm;
  using DialogLinkFixture::Text;
  using DialogLinkFixture::Type;

  void SendCapture(QWidget& dialog) {
    CCommandEvent capture(ID_APM_UPD_CAPTURE);
    QCoreApplication::sendEvent(&dialog, &capture);
  }
  // How many colours a grid over the square from `from` to `to` shows.
  static std::size_t Colours(const QImage& picture, int from, int to) {
    std::set<QRgb> colours;
    for (int y = from; y < to; y += 23)
      for (int x = from; x < to; x += 23) colours.insert(picture.pixel(x, y));
    return colours.size();
  }
  std::string LastMessage() const { return messages.empty() ? std::string() : messages.back(); }
  // The winch driven by hand (not by the dialog), and the view's update after it.
  void DriveWinch() {
    OnLink([&] {
      ASSERT_TRUE(prm.SendMotionCommand(motion_commands::RunWinch(SMotionCommand::kDirLower, 550)));
      Tick(8);
    });
    host.PostStatusUpdate();
  }
};

// One operator action on one dialog: `prepare` opens the dialog (the link
// runs), `act` is the action, `look` what the dialog shows afterwards.
struct SAction {
  const char* name;
  std::uint8_t request;  // what carries the action to the unit; 0: nothing goes out
  std::function<std::unique_ptr<QWidget>(DialogLinkTest&)> prepare;
  std::function<void(DialogLinkTest&, QWidget&)> act;
  std::function<std::string(DialogLinkTest&, QWidget&)> look;
  std::string lookRun;      // the link ran the work
  std::string lookRefused;  // it did not
};

void PrintTo(const SAction& action, std::ostream* out) { *out << action.name; }

std::string Shown(bool condition, const char* yes, const char* no) { return condition ? yes : no; }

const std::vector<SAction>& Actions() {
  using T = DialogLinkTest;
  static const std::vector<SAction> actions = {
      {"precise move: 移動 20 mm", request_code::kMotion,
       [](T& t) { return std::make_unique<PrecDlg>(t.ThreadedLink(), t.host); },
       [](T&, QWidget& d) {
         T::Type(d, PrecDlg::kDistanceEdit, QStringLiteral("20"));
         T::Click(d, PrecDlg::kMove);
       },
       [](T&, QWidget& d) { return T::Text(d, PrecDlg::kDistanceEdit); }, "20", ""},
      {"precise move: 停止", request_code::kMotion,
       [](T& t) { return std::make_unique<PrecDlg>(t.ThreadedLink(), t.host); },
       [](T&, QWidget& d) { T::Click(d, PrecDlg::kStop); },
       [](T& t, QWidget&) { return t.LastMessage(); }, "", ""},
      {"motor test: 駆動 300 rpm", request_code::kMotion,
       [](T& t) { return std::make_unique<MotorDlg>(t.ThreadedLink(), t.host, nullptr); },
       [](T&, QWidget& d) {
         T::Type(d, MotorDlg::kSpeedEdit, QStringLiteral("300"));
         T::Click(d, MotorDlg::kDrive);
       },
       [](T& t, QWidget&) { return t.LastMessage(); }, "", "コマンドを送れませんでした。"},
      {"motor test: 停止", request_code::kMotion,
       [](T& t) { return std::make_unique<MotorDlg>(t.ThreadedLink(), t.host, nullptr); },
       [](T&, QWidget& d) { T::Click(d, MotorDlg::kStop); },
       [](T& t, QWidget&) { return t.LastMessage(); }, "", "コマンドを送れませんでした。"},
      {"encoder setup: 引上", request_code::kMotion,
       [](T& t) { return std::make_unique<EncDlg>(t.ThreadedLink(), t.host); },
       [](T&, QWidget& d) { T::Click(d, EncDlg::kRaise); },
       [](T& t, QWidget&) { return t.LastMessage(); }, "", ""},
      {"encoder setup: 深度リセット", request_code::kResetEncoderCounter,
       [](T& t) { return std::make_unique<EncDlg>(t.ThreadedLink(), t.host); },
       [](T&, QWidget& d) { T::Click(d, EncDlg::kDepthReset); },
       [](T& t, QWidget&) { return t.LastMessage(); }, "", ""},
      {"encoder setup: ①測距開始", request_code::kDistanceMeasurement,
       [](T& t) { return std::make_unique<EncDlg>(t.ThreadedLink(), t.host); },
       [](T&, QWidget& d) { T::Click(d, EncDlg::kMeasure); },
       [](T&, QWidget& d) { return T::Text(d, EncDlg::kMeasure); }, "測距中断", "①測距開始"},
      {"encoder setup: ③保存 0.249", request_code::kStoreEncoderPrecision,
       [](T& t) { return std::make_unique<EncDlg>(t.ThreadedLink(), t.host); },
       [](T&, QWidget& d) {
         T::Type(d, EncDlg::kNewPrecisionEdit, QStringLiteral("0.249"));
         T::Click(d, EncDlg::kStore);
       },
       [](T&, QWidget& d) {
         return Shown(static_cast<EncDlg&>(d).Logic().PrecisionReReadPending(), "read back next", "as before");
       },
       "read back next", "as before"},
      // The close rule: with the winch running the dialog stays and stops it; a
      // link that does not answer holds nothing.
      {"encoder setup: 閉じる while the winch runs", request_code::kMotion,
       [](T& t) {
         auto d = std::make_unique<EncDlg>(t.ThreadedLink(), t.host);
         d->show();
         t.DriveWinch();
         return d;
       },
       [](T&, QWidget& d) { T::Click(d, EncDlg::kClose); },
       [](T&, QWidget& d) { return Shown(d.isVisible(), "open", "closed"); }, "open", "closed"},
      {"scan setup: → then 確定", request_code::kCircleParams,
       [](T& t) { return std::make_unique<ScanDlg>(t.ThreadedLink(), t.host, nullptr, true); },
       [](T&, QWidget& d) {
         T::Click(d, ScanDlg::kRight);
         T::Click(d, ScanDlg::kConfirm);
       },
       [](T&, QWidget& d) { return Shown(static_cast<ScanDlg&>(d).Logic().Modified(), "modified", "confirmed"); },
       "confirmed", "modified"},
      // The colour goes into the parameter unit's record, not to the unit.
      {"scan setup: colour item 3", 0,
       [](T& t) {
         t.OnLink([&] { t.prm.circleDisplay.colourIndex = 15; });
         return std::make_unique<ScanDlg>(t.ThreadedLink(), t.host, nullptr, true);
       },
       [](T&, QWidget& d) { T::Child<QComboBox>(d, ScanDlg::kColour)->setCurrentIndex(3); },
       [](T& t, QWidget& d) {
         int index = 0;
         t.OnLink([&] { index = t.prm.circleDisplay.colourIndex; });
         return std::to_string(T::Child<QComboBox>(d, ScanDlg::kColour)->currentIndex()) + " / " +
                std::to_string(index);
       },
       "3 / 11", "7 / 15"},
      {"signal setup: +", request_code::kSignalSettings,
       [](T& t) { return std::make_unique<SignalDlg>(t.prm, nullptr, &*t.exec); },
       [](T&, QWidget& d) { T::Click(d, SignalDlg::kGainUp); },
       [](T&, QWidget& d) {
         return T::Child<CColorStrCtl>(d, SignalDlg::kGain)->Text().toStdString();
       },
       CSignalSetupCtl::GainText(4), CSignalSetupCtl::GainText(3)},
      {"signal setup: シェーディング 9 適用", request_code::kSignalSettings,
       [](T& t) { return std::make_unique<SignalDlg>(t.prm, nullptr, &*t.exec); },
       [](T&, QWidget& d) {
         T::Type(d, SignalDlg::kShadingEdit, QStringLiteral("9"));
         T::Click(d, SignalDlg::kApplyShading);
       },
       [](T&, QWidget& d) { return T::Text(d, SignalDlg::kShadingEdit); }, "9", "2"},
  };
  return actions;
}

class DialogLinkActions : public DialogLinkTest, public testing::WithParamInterface<SAction> {
 public:
  void SetUp() override {
    DialogLinkTest::SetUp();
    OnLink([&] { UnitSignal(3, 2, 128); });
  }
};

TEST_P(DialogLinkActions, ReachesTheUnitFromTheLinksThread) {
  const SAction& a = GetParam();
  std::unique_ptr<QWidget> dialog = a.prepare(*this);
  ClearCommands();
  const int callsBefore = exec->Calls();
  a.act(*this, *dialog);
  EXPECT_GT(exec->Calls(), callsBefore);
  if (a.request != 0) {
    EXPECT_GE(Commands(a.request), 1u);
  }
  EXPECT_EQ(a.look(*this, *dialog), a.lookRun);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_P(DialogLinkActions, SendsNothingWhenTheLinkDidNotRunItAndShowsItAsNotTaken) {
  const SAction& a = GetParam();
  std::unique_ptr<QWidget> dialog = a.prepare(*this);
  ClearCommands();
  const int refusedBefore = exec->Refused();
  exec->Refuse(true);
  a.act(*this, *dialog);
  exec->Refuse(false);
  EXPECT_GT(exec->Refused(), refusedBefore);  // the action asked the link
  EXPECT_EQ(CommandsWithData(), 0u);
  EXPECT_EQ(a.look(*this, *dialog), a.lookRefused);
  // Nothing goes out later either.
  Update();
  if (a.request != 0) {
    EXPECT_EQ(Commands(a.request), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLinkActions, testing::ValuesIn(Actions()),
                         [](const testing::TestParamInfo<SAction>& info) {
                           return "Action" + std::to_string(info.index);
                         });

TEST_F(DialogLinkTest, StatusUpdatesAndFramesAreReadOnTheLinksThread) {
  {
    EncDlg dialog(ThreadedLink(), host);
    EXPECT_EQ(Text(dialog, EncDlg::kPrecision), "0.250");
    OnLink([&] { Tick(40); });
    SendCapture(dialog);
    // The camera's picture: neither the idle grey nor one flat colour.
    EXPECT_GT(Colours(Child(dialog, EncDlg::kLiveArea)->grab().toImage(), 20, 480), 20u);
    DriveWinch();
    EXPECT_EQ(Text(dialog, EncDlg::kMotor), "550 rpm");
  }
  {
    ScanDlg dialog(ThreadedLink(), host, nullptr, true);
    EXPECT_TRUE(dialog.Takeover().HasFrames());
    EXPECT_EQ(dialog.Picture().pixelColor(300, 150), QColor(Qt::black));
    OnLink([&] { Tick(80); });
    SendCapture(dialog);
    EXPECT_NE(dialog.Picture().pixelColor(300, 150), QColor(Qt::black));
    EXPECT_GT(Colours(dialog.Picture(), 100, 380), 20u);
    // A circle the unit announces is taken at the next status update.
    OnLink([&] { UnitCircle(300, 200, 160); });
    host.PostStatusUpdate();
    EXPECT_EQ(dialog.Logic().Working().centreX, 300);
    EXPECT_EQ(dialog.Logic().Working().diameter, 160);
  }
  {
    MotorDlg dialog(ThreadedLink(), host, nullptr);
    Type(dialog, MotorDlg::kSpeedEdit, QStringLiteral("80"));
    Click(dialog, MotorDlg::kDrive);
    OnLink([&] { Tick(8); });
    dialog.OnTimer();
    EXPECT_EQ(Text(dialog, MotorDlg::kDriveState), "作動");
    EXPECT_EQ(Text(dialog, MotorDlg::kMotor), "80 rpm");
    ClearCommands();
  }
  // Closing the motor test stops the drive it started, on the link's thread.
  EXPECT_GE(Commands(request_code::kMotion), 1u);
}

TEST_F(DialogLinkTest, OpenedWhileTheLinkDoesNotRunWorkTheDialogsShowNoUnit) {
  exec->Refuse(true);
  {
    EncDlg dialog(ThreadedLink(), host);
    EXPECT_EQ(Text(dialog, EncDlg::kPrecision), "");
    EXPECT_FALSE(Child<QPushButton>(dialog, EncDlg::kStore)->isEnabled());
    EXPECT_FALSE(host.LiveImageLent());
    dialog.show();
    Click(dialog, EncDlg::kClose);
    EXPECT_FALSE(dialog.isVisible());
  }
  {
    ScanDlg dialog(ThreadedLink(), host, nullptr, true);
    EXPECT_FALSE(dialog.Takeover().HasFrames());
    EXPECT_EQ(host.StatusReceiver(), nullptr);
  }
  {
    // A drive it never started is not stopped on closing either.
    MotorDlg dialog(ThreadedLink(), host, nullptr);
    dialog.OnTimer();
    EXPECT_EQ(Text(dialog, MotorDlg::kDriveState), "停止");
  }
  exec->Refuse(false);
  EXPECT_EQ(CommandsWithData(), 0u);
}

TEST_F(DialogLinkTest, BadInputKeepsItsMessageWhenTheLinkDoesNotRunWork) {
  PrecDlg move(ThreadedLink(), host);
  EncDlg encoder(ThreadedLink(), host);
  exec->Refuse(true);
  Type(move, PrecDlg::kDistanceEdit, QStringLiteral("101"));
  Click(move, PrecDlg::kMove);
  Type(encoder, EncDlg::kNewPrecisionEdit, QStringLiteral("0.3"));
  Click(encoder, EncDlg::kStore);
  Type(encoder, EncDlg::kLengthEdit, QStringLiteral("2801"));
  Click(encoder, EncDlg::kMeasure);
  exec->Refuse(false);
  EXPECT_EQ(messages, (std::vector<std::string>{"不正な値です", "不正な実測ENC精度"}));
  EXPECT_EQ(Text(move, PrecDlg::kDistanceEdit), "");
  EXPECT_EQ(Text(encoder, EncDlg::kLengthEdit), "500");
  EXPECT_EQ(CommandsWithData(), 0u);
}

TEST_F(DialogLinkTest, TheScanSetupButtonAsksTheLinkWhetherTheUnitIsReady) {
  const SScanSetupHook operatorHook = ScanSetupHook(host, nullptr, false, false);
  const SScanSetupHook maintenanceHook = ScanSetupHook(host, nullptr, false, true);
  EXPECT_TRUE(operatorHook.allowed());
  OnLink([&] { ctx.link.unitReady = false; });
  EXPECT_FALSE(operatorHook.allowed());
  EXPECT_TRUE(maintenanceHook.allowed());
  OnLink([&] { ctx.link.unitReady = true; });
  EXPECT_TRUE(operatorHook.allowed());
  exec->Refuse(true);
  EXPECT_FALSE(operatorHook.allowed());  // no answer: as without a ready unit
  EXPECT_TRUE(maintenanceHook.allowed());
  exec->Refuse(false);
}

TEST_F(DialogLinkTest, WorkRunsOnTheLinksThreadAndWithdrawnWorkNeverRuns) {
  EXPECT_FALSE(exec->OnLinkSide());
  bool onLinkSide = false;
  EXPECT_TRUE(LinkRun(&*exec, [&] { onLinkSide = exec->OnLinkSide(); }));
  EXPECT_TRUE(onLinkSide);
  exec->Refuse(true);
  bool ran = false;
  EXPECT_FALSE(LinkRun(&*exec, [&] { ran = true; }));
  EXPECT_EQ(LinkCall(&*exec, -1, [] { return 1; }), -1);
  exec->Refuse(false);
  EXPECT_FALSE(ran);
}

}  // namespace
