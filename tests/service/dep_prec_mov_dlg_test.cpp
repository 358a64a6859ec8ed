// The precise rod move dialog on the simulated unit.
#include "service/dep_prec_mov_dlg.h"

#include "dialog_fixture.h"
#include "widgets/color_face_button.h"

namespace {

using PrecDlg = CDepPrecMovDlg;

class DepPrecMovDlgTest : public DialogFixture {
 protected:
  // Controls are found by their id as object name; this reads the check state of the face button
  // with that id.
  bool Selected(QWidget& dialog, int control) { return Child<CColorFaceButton>(dialog, control)->GetCheck(); }
};

TEST_F(DepPrecMovDlgTest, MovesUpAndDownByTheTypedDistance) {
  // A fresh dialog has no stored distance, so the edit is empty and lower is checked.
  CDepPrecMovDlg dialog(Link(), host);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "ロッド位置微調整");
  EXPECT_EQ(Text(dialog, PrecDlg::kDistanceEdit), "");
  EXPECT_TRUE(Selected(dialog, PrecDlg::kLower));
  EXPECT_FALSE(Selected(dialog, PrecDlg::kRaise));

  Type(dialog, PrecDlg::kDistanceEdit, QStringLiteral("20"));
  Click(dialog, PrecDlg::kRaise);
  EXPECT_TRUE(Selected(dialog, PrecDlg::kRaise));
  EXPECT_FALSE(Selected(dialog, PrecDlg::kLower));
  // The selected one shows its own face colour, the other the plain face.
  EXPECT_EQ(Child<CColorFaceButton>(dialog, PrecDlg::kRaise)->FaceShown(), QColor(0, 192, 255));
  EXPECT_EQ(Child<CColorFaceButton>(dialog, PrecDlg::kLower)->FaceShown(),
            dialog.palette().color(QPalette::Button));
  Click(dialog, PrecDlg::kRaise);  // a pair: clicking the selected one keeps it
  EXPECT_TRUE(Selected(dialog, PrecDlg::kRaise));
  // Selecting a direction alone sends nothing.
  EXPECT_TRUE(Received(0x89).empty());
  // Move sends one request: byte 3 is 16, and the big-endian distance at byte 12 is -20 because
  // raise is selected.
  Click(dialog, PrecDlg::kMove);
  ASSERT_EQ(Received(0x89).size(), 1u);
  EXPECT_EQ(Received(0x89)[0].data[3], 16);
  EXPECT_EQ(Be32(&Received(0x89)[0].data[12]), -20);
  // Stop sends a second request, with byte 3 set to 1 and the same -20 still in the distance
  // field.
  Click(dialog, PrecDlg::kStop);
  ASSERT_EQ(Received(0x89).size(), 2u);
  EXPECT_EQ(Received(0x89)[1].data[3], 1);
  EXPECT_EQ(Be32(&Received(0x89)[1].data[12]), -20);

  Click(dialog, PrecDlg::kLower);
  // The edit still holds 20, so with lower selected the third request carries +20.
  Click(dialog, PrecDlg::kMove);
  ASSERT_EQ(Received(0x89).size(), 3u);
  EXPECT_EQ(Be32(&Received(0x89)[2].data[12]), 20);
  // No message box is shown for valid input.
  EXPECT_TRUE(messages.empty());
}

TEST_F(DepPrecMovDlgTest, RejectedInputShowsTheMessageAndTheStoredDistance) {
  CDepPrecMovDlg dialog(Link(), host);
  Type(dialog, PrecDlg::kDistanceEdit, QStringLiteral("35"));
  Click(dialog, PrecDlg::kRaise);
  Click(dialog, PrecDlg::kMove);
  // A raise of 35 is stored first and then the history is cleared, so any later 0x89 request could
  // only come from a refused input.
  unit.ClearHistory();
  // Out-of-range, empty and unparsable texts; after each one the edit shows 35 again, and raise is
  // checked again although lower was just clicked.
  for (const char* typed : {"4", "101", "", "3-5", " +"}) {
    Type(dialog, PrecDlg::kDistanceEdit, QString::fromLatin1(typed));
    Click(dialog, PrecDlg::kLower);
    Click(dialog, PrecDlg::kMove);
    EXPECT_EQ(Text(dialog, PrecDlg::kDistanceEdit), "35") << typed;
    EXPECT_TRUE(Selected(dialog, PrecDlg::kRaise)) << typed;
    EXPECT_FALSE(Selected(dialog, PrecDlg::kLower)) << typed;
  }
  // One message box per refused input, five in all.
  EXPECT_EQ(messages, std::vector<std::string>(5, "不正な値です"));
  EXPECT_TRUE(Received(0x89).empty());
}

TEST_F(DepPrecMovDlgTest, EscClosesEnterDoesNot) {
  CDepPrecMovDlg dialog(Link(), host);
  ShowActive(dialog);
  Type(dialog, PrecDlg::kDistanceEdit, QStringLiteral("20"));
  // Return in the edit neither moves the rod nor closes the dialog; Esc, by contrast, closes it.
  QTest::keyClick(Child(dialog, PrecDlg::kDistanceEdit), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(Received(0x89).empty());
  QTest::keyClick(Child(dialog, PrecDlg::kDistanceEdit), Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
