/*
 * Maps key presses to command ids by an exact match of key and Shift, Ctrl and Alt, and routes
 * them through an application-wide event filter to one window's dispatch function. A matching key
 * is consumed before the focused widget gets it; unmatched keys, and keys for other windows, pass
 * on.
 */
#include "app/accelerator_table.h"

#include <QApplication>

namespace {

// Other modifier flags, such as the keypad flag that keypad Enter carries, are masked out on both
// sides.
constexpr Qt::KeyboardModifiers kRelevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// The keypad's Enter is the same key as Return for the table.
int NormalisedKey(int key) { return key == Qt::Key_Enter ? Qt::Key_Return : key; }

}  // namespace

std::optional<CommandId> CAcceleratorTable::Translate(int key, Qt::KeyboardModifiers modifiers) const {
  key = NormalisedKey(key);
  // Shift+Tab arrives as Backtab; nothing in the tables uses either.
  for (const auto& entry : m_entries) {
    // The first matching entry wins.
    if (NormalisedKey(entry.key) == key && (entry.modifiers & kRelevant) == (modifiers & kRelevant))
      return entry.command;
  }
  return std::nullopt;
}

std::optional<CommandId> CAcceleratorTable::Translate(const QKeyEvent& event) const {
  return Translate(event.key(), event.modifiers());
}

CAcceleratorTable CAcceleratorTable::MainFrame() {
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  return CAcceleratorTable({
      {Qt::Key_Up, none, ID_APKEY_UP},
      {Qt::Key_Down, none, ID_APKEY_DOWN},
      {Qt::Key_PageUp, none, ID_APKEY_PG_UP},
      {Qt::Key_PageDown, none, ID_APKEY_PG_DOWN},
      {Qt::Key_Space, none, ID_APKEY_SPACE},
      {Qt::Key_Return, none, ID_APM_ENT_KEY_DOWN},
      {Qt::Key_Escape, none, ID_APM_ESC_KEY_DOWN},
      {Qt::Key_F5, none, ID_APKEY_F5},
      {Qt::Key_F6, none, ID_APKEY_F6},
      {Qt::Key_F9, none, ID_APKEY_F9},
      {Qt::Key_F10, none, ID_APKEY_F10},
      {Qt::Key_F12, Qt::ShiftModifier, ID_APKEY_F12},
      {Qt::Key_F1, none, IDC_BTN_MSR_SETUP},
      {Qt::Key_F3, none, IDC_BTN_VIEW_RUN},
      {Qt::Key_F8, none, IDC_BTN_MSR_START},
      {Qt::Key_F4, none, IDC_BTN_RECORD_VIEWER},
  });
}

CAcceleratorFilter::CAcceleratorFilter(QWidget* window, CAcceleratorTable table, Dispatch dispatch)
    : QObject(window), m_window(window), m_table(std::move(table)), m_dispatch(std::move(dispatch)) {
  // The filter is installed on the application, so keys reach it before the focused widget; the
  // destructor removes it again.
  if (qApp != nullptr) qApp->installEventFilter(this);
}

CAcceleratorFilter::~CAcceleratorFilter() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool CAcceleratorFilter::eventFilter(QObject* watched, QEvent* event) {
  // m_window is a QPointer, so it reads null once the window is destroyed.
  if (event->type() != QEvent::KeyPress || m_window == nullptr || !m_dispatch) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Only keys meant for this window (not for a dialog it opened) are translated.
  if (widget == nullptr || widget->window() != m_window || !m_window->isActiveWindow()) return false;
  const auto command = m_table.Translate(*static_cast<QKeyEvent*>(event));
  if (!command) return false;
  m_dispatch(*command);
  // Returning true stops the key here.
  return true;
}
