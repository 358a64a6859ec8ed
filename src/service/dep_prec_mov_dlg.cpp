/*
 * Builds the precise move dialog around a CDepPrecMovCtl and turns every click into one OnCommand
 * code. The direction buttons only change the selection. Move reads the edit, runs the
 * controller's Move on the link's side through LinkRun, and then either shows the stored distance
 * again or shows the invalid-value message. Stop also runs through the executor. Return and Enter
 * are swallowed, so only the buttons act.
 */
#include "service/dep_prec_mov_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui_text.h"
#include "screen/view_dialog_host.h"
#include "service/command_button.h"
#include "service/dialog_units.h"
#include "service/edit_values.h"
#include "widgets/color.h"
#include "widgets/color_face_button.h"
#include "widgets/edit_long.h"

namespace {

// A direction button: set-only, the button face normally, its colour while selected.
CColorFaceButton* DirectionButton(int control, const QString& text, ColorRef checkedFace, QWidget* parent) {
  auto* button = new CColorFaceButton(text, parent);
  button->setObjectName(ControlName(control));
  button->SetSetOnly(true);
  button->setFocusPolicy(Qt::TabFocus);
  const QPalette& palette = parent->palette();
  // The face is the palette's button colour when unselected and `checkedFace` when selected; the
  // text keeps the same ink in both states.
  button->SetFaceColors(ToColorRef(palette.color(QPalette::Button)), checkedFace);
  const ColorRef ink = ToColorRef(palette.color(QPalette::ButtonText));
  button->SetTextColors(ink, ink);
  button->setMinimumHeight(QFontMetrics(parent->font()).height() + 12);
  return button;
}

}  // namespace

CDepPrecMovDlg::CDepPrecMovDlg(SServiceLink link, IViewDialogHost& host, QWidget* parent)
    : QDialog(parent), m_ctl(link.prm, link.link), m_exec(link.exec), m_host(host) {
  setObjectName(QStringLiteral("CDepPrecMovDlg"));
  setWindowTitle(tr("ロッド位置微調整"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFont(*CFontStore::GetFont(this, 160, QStringLiteral("MS UI Gothic"), false));

  // Every command button reports its control number to OnCommand.
  auto button = [this](int control, const QString& text) {
    return CommandButton(this, control, text, [this](int command) { OnCommand(command); });
  };
  auto* grid = new QGridLayout(this);
  auto* distanceRow = new QHBoxLayout;
  distanceRow->addWidget(new QLabel(tr("移動量"), this));
  m_edit = new CEditLong(this);
  m_edit->setObjectName(ControlName(kDistanceEdit));
  m_edit->setAlignment(Qt::AlignRight);
  // Wide enough for five '8' digits, which fits the largest distance, 100.
  m_edit->setMaximumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("88888")));
  distanceRow->addWidget(m_edit);
  distanceRow->addWidget(new QLabel(QStringLiteral("mm"), this));
  grid->addLayout(distanceRow, 0, 0, 1, 2);
  // This label repeats kMinMm and kMaxMm as plain text, so changing the limits means changing it
  // too.
  grid->addWidget(new QLabel(tr("( 5 ～ 100 mm )"), this), 1, 0, 1, 2, Qt::AlignCenter);
  m_raise = DirectionButton(kRaise, tr("引上"), MakeColorRef(0, 192, 255), this);
  m_lower = DirectionButton(kLower, tr("降下"), MakeColorRef(255, 192, 0), this);
  connect(m_raise, &QAbstractButton::clicked, this, [this] { OnCommand(kRaise); });
  connect(m_lower, &QAbstractButton::clicked, this, [this] { OnCommand(kLower); });
  grid->addWidget(m_raise, 2, 0);
  grid->addWidget(m_lower, 2, 1);
  grid->addWidget(button(kMove, tr("移動")), 3, 0);
  grid->addWidget(button(kStop, tr("停止")), 3, 1);
  grid->addWidget(button(kClose, tr("閉じる")), 4, 0, 1, 2);
  grid->setRowStretch(5, 1);
  // The dialog is at least 100 by 107 dialog units in its own font.
  resize(sizeHint().expandedTo(DialogUnitsToPixels(font(), 100, 107)));
  // A new controller holds 0, so the edit starts empty with lower selected.
  ShowStored();
}

bool CDepPrecMovDlg::Run(QWidget* parent, IViewDialogHost& host) {
  const SServiceLink* link = host.ServiceLink();
  // Without a frame there is no link, and the dialog is not opened.
  if (link == nullptr) return false;
  CDepPrecMovDlg dialog(*link, host, parent);
  // "閉じる" and Esc both reject, which gives false here.
  return dialog.exec() == QDialog::Accepted;
}

void CDepPrecMovDlg::ShowDirection() {
  // A pair: exactly one shows as selected.
  m_raise->SetCheck(m_ctl.RaiseSelected());
  m_lower->SetCheck(!m_ctl.RaiseSelected());
}

void CDepPrecMovDlg::ShowStored() {
  m_ctl.ShowStored();
  if (const auto value = m_ctl.EditValue()) {
    ShowLongEdit(*m_edit, *value);
  } else {
    m_edit->clear();
  }
  ShowDirection();
}

void CDepPrecMovDlg::OnCommand(int command) {
  switch (command) {
    case kRaise: m_ctl.SelectRaise(); ShowDirection(); break;
    case kLower: m_ctl.SelectLower(); ShowDirection(); break;
    case kMove: {
      // Empty when the text is malformed or outside 5-100.
      const auto distance = ReadLongEdit(*m_edit, CDepPrecMovCtl::kMinMm, CDepPrecMovCtl::kMaxMm);
      bool taken = false;
      // Not run: nothing moves, and the edit shows the last accepted distance again.
      const bool ran = LinkRun(m_exec, [&] { taken = m_ctl.Move(distance); });
      // If the executor did not run a readable distance, the stored one is shown again without a
      // message. An unreadable text always gets the message: "150" reads as empty, `taken` stays
      // false, and the message shows whether or not the work ran.
      if (!ran && distance) {
        ShowStored();
      } else if (!taken) {
        m_host.ShowMessage(this, QString::fromStdString(UiText("CDepPrecMovCtl", CDepPrecMovCtl::kInvalidText)));
        ShowStored();
      }
      break;
    }
    // The stop runs only if the executor runs it; no result is checked.
    case kStop: LinkRun(m_exec, [&] { m_ctl.Stop(); }); break;
    case kClose: reject(); break;
    default: break;
  }
}

void CDepPrecMovDlg::keyPressEvent(QKeyEvent* event) {
  // Return and Enter are consumed here so they neither press a button nor close the dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);  // Esc closes
}
