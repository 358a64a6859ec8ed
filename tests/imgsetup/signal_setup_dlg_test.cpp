// The signal setup as the operator uses it, against the simulated unit.
#include <QTest>

#include "dialog_fixture.h"
#include "imgsetup/signal_setup_dlg.h"
#include "imgsetup_fixture.h"
#include "widgets/color_str_ctl.h"
#include "widgets/edit_long.h"

namespace {

class SignalSetupDlg : public ImgSetupMixin<DialogFixture> {
 protected:
  // Read the gain text and an edit's text as they are shown.
  static std::string Gain(CSignalSetupDlg& d) {
    return Child<CColorStrCtl>(d, CSignalSetupDlg::kGain)->Text().toStdString();
  }
  static std::string Edit(CSignalSetupDlg& d, int control) {
    return Child<CEditLong>(d, control)->text().toStdString();
  }
};

TEST_F(SignalSetupDlg, OpensWithTheParameterUnitsValues) {
  UnitSignal(8, 7, 99);
  CSignalSetupDlg dialog(prm);
  ShowActive(dialog);
  // Gain 8 has no text. One minus steps it to 7, which reads 3.45, and the unit gets 7.
  EXPECT_EQ(Gain(dialog), "*.**");
  EXPECT_EQ(Edit(dialog, CSignalSetupDlg::kShadingEdit), "7");
  EXPECT_EQ(Edit(dialog, CSignalSetupDlg::kAmplifierEdit), "99");
  Click(dialog, CSignalSetupDlg::kGainDown);
  EXPECT_EQ(Gain(dialog), "3.45");
  EXPECT_EQ(unit.SignalRecord()[3], 7);
}

TEST_F(SignalSetupDlg, MinusAndPlusContinueFromTheAppliedValue) {
  UnitSignal(0, 2, 128);
  CSignalSetupDlg dialog(prm);
  ShowActive(dialog);
  EXPECT_EQ(Gain(dialog), "0.5");
  Click(dialog, CSignalSetupDlg::kGainDown);
  // Minus at 0 neither sends a request nor changes the text.
  EXPECT_EQ(Gain(dialog), "0.5");
  EXPECT_TRUE(Received(0x85).empty());
  // No view update in between: each step starts from what the last one applied.
  Click(dialog, CSignalSetupDlg::kGainUp);
  Click(dialog, CSignalSetupDlg::kGainUp);
  Click(dialog, CSignalSetupDlg::kGainUp);
  // Three plus steps from 0 reach 3, shown as 1.21. Each request carries the gain the previous one
  // applied.
  EXPECT_EQ(Gain(dialog), "1.21");
  Click(dialog, CSignalSetupDlg::kGainDown);
  EXPECT_EQ(Gain(dialog), "0.93");
  const auto sent = Received(0x85);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].data[3], 1);
  EXPECT_EQ(sent[1].data[3], 2);
  EXPECT_EQ(sent[2].data[3], 3);
  EXPECT_EQ(sent[3].data[3], 2);
  EXPECT_EQ(unit.SignalRecord()[3], 2);
}

TEST_F(SignalSetupDlg, ApplySendsValidEntriesOnly) {
  UnitSignal(3, 2, 128);
  CSignalSetupDlg dialog(prm);
  ShowActive(dialog);
  for (const char* bad : {"16", "", "abc"}) {
    Type(dialog, CSignalSetupDlg::kShadingEdit, QString::fromLatin1(bad));
    Click(dialog, CSignalSetupDlg::kApplyShading);
  }
  EXPECT_TRUE(Received(0x85).empty());
  // The digits-only edit rejects abc, so it keeps the empty text typed before it. The entries 16
  // and empty are refused on apply.
  EXPECT_EQ(Edit(dialog, CSignalSetupDlg::kShadingEdit), "");  // the edit takes digits only

  Type(dialog, CSignalSetupDlg::kShadingEdit, QStringLiteral("15"));
  Click(dialog, CSignalSetupDlg::kApplyShading);
  Type(dialog, CSignalSetupDlg::kAmplifierEdit, QStringLiteral("256"));
  Click(dialog, CSignalSetupDlg::kApplyAmplifier);
  Type(dialog, CSignalSetupDlg::kAmplifierEdit, QStringLiteral("200"));
  Click(dialog, CSignalSetupDlg::kApplyAmplifier);
  const auto sent = Received(0x85);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].data[3], 3);
  EXPECT_EQ(sent[0].data[4], 15);
  EXPECT_EQ(sent[0].data[5], 128);
  // The amplifier request carries shading 15 from the earlier apply, and the entry 256 sent
  // nothing.
  EXPECT_EQ(sent[1].data[4], 15);
  EXPECT_EQ(sent[1].data[5], 200);
  EXPECT_EQ(unit.SignalRecord()[4], 15);
  EXPECT_EQ(unit.SignalRecord()[5], 200);
  EXPECT_EQ(prm.signal.bytes[2], 15);
  EXPECT_EQ(prm.signal.bytes[3], 200);
}

TEST_F(SignalSetupDlg, ARefusedRequestKeepsTheOldValuesInSight) {
  UnitSignal(3, 2, 128);
  CSignalSetupDlg dialog(prm);
  ShowActive(dialog);
  RefuseNext(0x85, false);
  Click(dialog, CSignalSetupDlg::kGainUp);
  // A refused step keeps gain 3 on screen, shown as 1.21.
  EXPECT_EQ(Gain(dialog), "1.21");
  RefuseNext(0x85, true);
  Type(dialog, CSignalSetupDlg::kShadingEdit, QStringLiteral("9"));
  Click(dialog, CSignalSetupDlg::kApplyShading);
  // After the refused apply the edit shows the old shading 2 again.
  EXPECT_EQ(Edit(dialog, CSignalSetupDlg::kShadingEdit), "2");
  EXPECT_EQ(unit.SignalRecord()[3], 3);
  EXPECT_EQ(unit.SignalRecord()[4], 2);
  EXPECT_EQ(prm.signal.bytes[1], 3);
  EXPECT_EQ(prm.signal.bytes[2], 2);
}

TEST_F(SignalSetupDlg, TheUnitsPictureFollowsTheSignal) {
  UnitSignal(2, 2, 128);
  const std::uint8_t level = 100;
  // At gain 2 and amplifier 128 the simulated camera passes level 100 unchanged, so each change
  // shows up as a rise or a fall.
  EXPECT_EQ(unit.Camera().Level(level), level);
  CSignalSetupDlg dialog(prm);
  ShowActive(dialog);
  Click(dialog, CSignalSetupDlg::kGainUp);
  EXPECT_GT(unit.Camera().Level(level), level);
  Type(dialog, CSignalSetupDlg::kAmplifierEdit, QStringLiteral("20"));
  Click(dialog, CSignalSetupDlg::kApplyAmplifier);
  EXPECT_LT(unit.Camera().Level(level), level);
}

}  // namespace
