/*
 * Builds the signal setting dialog around a CSignalSetupCtl. Each button passes its control number
 * to OnCommand, which runs the logic through LinkRun or LinkCall on the executor. Afterwards it
 * refreshes the gain text or an edit from the logic's copy. The constructor calls Open before it
 * fills the edits, so the fields start from the unit's values. Enter is swallowed, so pressing it
 * in an edit never closes the dialog.
 */
#include "imgsetup/signal_setup_dlg.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "service/command_button.h"
#include "service/dialog_units.h"
#include "widgets/color_str_ctl.h"
#include "widgets/edit_long.h"
#include "widgets/font_store.h"

namespace {

// The validator lets only digits in, so a minus sign cannot be typed. SetLimits gives the edit its
// range, from the logic's bounds.
CEditLong* NumberEdit(int control, std::int32_t minimum, std::int32_t maximum, QWidget* parent) {
  auto* edit = new CEditLong(parent);
  edit->setObjectName(ControlName(control));
  edit->setAlignment(Qt::AlignRight);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  edit->SetLimits(minimum, maximum);
  return edit;
}

}  // namespace

CSignalSetupDlg::CSignalSetupDlg(CUnitUsbPrm& prm, QWidget* parent, ILinkExecutor* exec)
    : QDialog(parent), m_ctl(prm), m_exec(exec) {
  setObjectName(QStringLiteral("CSignalSetupDlg"));
  setWindowTitle(QStringLiteral("Signal setting"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFont(*CFontStore::GetFont(this, 120, QStringLiteral("MS UI Gothic"), false));

  auto button = [this](int control, const QString& text) {
    return CommandButton(this, control, text, [this](int command) { OnCommand(command); });
  };
  auto label = [this](const QString& text) {
    auto* l = new QLabel(text, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  auto* grid = new QGridLayout(this);
  grid->addWidget(label(tr("ビデオ入力ゲイン")), 0, 0);
  grid->addWidget(button(kGainDown, QStringLiteral("-")), 0, 1);
  // The sample text and the width of "88.888" size the display for the widest gain text, with some
  // margin.
  m_gain = new CColorStrCtl(QStringLiteral("8.88"), Qt::AlignCenter | Qt::AlignVCenter, this);
  m_gain->setObjectName(ControlName(kGain));
  m_gain->setMinimumSize(QFontMetrics(font()).horizontalAdvance(QStringLiteral("88.888")),
                         QFontMetrics(font()).height() + 6);
  grid->addWidget(m_gain, 0, 2);
  grid->addWidget(button(kGainUp, QStringLiteral("+")), 0, 3);
  grid->addWidget(label(tr("シェーディング")), 1, 0);
  m_shading = NumberEdit(kShadingEdit, CSignalSetupCtl::kShadingMin, CSignalSetupCtl::kShadingMax, this);
  grid->addWidget(m_shading, 1, 1, 1, 2);
  grid->addWidget(button(kApplyShading, tr("適用")), 1, 3);
  grid->addWidget(label(tr("作動アンプ")), 2, 0);
  m_amplifier =
      NumberEdit(kAmplifierEdit, CSignalSetupCtl::kAmplifierMin, CSignalSetupCtl::kAmplifierMax, this);
  grid->addWidget(m_amplifier, 2, 1, 1, 2);
  grid->addWidget(button(kApplyAmplifier, tr("適用")), 2, 3);
  grid->addWidget(button(kClose, tr("閉じる")), 3, 3);
  // The dialog is at least 156 by 99 dialog units, and larger when the layout asks for more.
  resize(sizeHint().expandedTo(DialogUnitsToPixels(font(), 156, 99)));

  // Open must come before the edits read Shading and Amplifier, which are taken from the copy it
  // fills.
  LinkRun(m_exec, [&] { m_ctl.Open(); });
  m_gain->SetCtlFont(&font());
  m_shading->SetValue(m_ctl.Shading());
  m_amplifier->SetValue(m_ctl.Amplifier());
  ShowGain();
}

void CSignalSetupDlg::ShowGain() {
  m_gain->Prepare();
  // GainText turns an index outside 0..7, such as 8 from a unit, into "*.**" rather than reading
  // past its table.
  m_gain->SetText(QString::fromLatin1(CSignalSetupCtl::GainText(m_ctl.Gain())));
}

void CSignalSetupDlg::OnCommand(int command) {
  // A value the unit did not take goes back to what the unit has.
  const auto edited = [](CEditLong& edit) -> std::optional<std::int32_t> {
    const std::int32_t value = edit.GetValue(true);
    if (edit.Error() != 0) return std::nullopt;
    return value;
  };
  switch (command) {
    case kClose: accept(); return;
    // Work the link did not run sent nothing: as a value the unit did not take.
    case kGainDown: LinkRun(m_exec, [&] { m_ctl.GainDown(); }); ShowGain(); return;
    // ShowGain runs whatever the outcome, since the copy holds either the new gain or the restored
    // old one.
    case kGainUp: LinkRun(m_exec, [&] { m_ctl.GainUp(); }); ShowGain(); return;
    case kApplyShading:
      // Only a valid reading that was not taken resets the edit, from the copy. An invalid reading
      // leaves the text as typed.
      if (auto value = edited(*m_shading);
          value && !LinkCall(m_exec, false, [&] { return m_ctl.ApplyShading(value); }))
        m_shading->SetValue(m_ctl.Shading());
      return;
    case kApplyAmplifier:
      if (auto value = edited(*m_amplifier);
          value && !LinkCall(m_exec, false, [&] { return m_ctl.ApplyAmplifier(value); }))
        m_amplifier->SetValue(m_ctl.Amplifier());
      return;
    default: return;
  }
}

void CSignalSetupDlg::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing; Esc closes.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the event keeps QDialog from pressing its default button on Enter.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
