/*
 * Matches key presses against a table of bindings and hands the bound command numbers to one
 * window. Find compares the key, with keypad Enter counted as Return, and only the Shift, Control
 * and Alt state. Translate maps the found index to its command, and MainFrame builds the main key
 * table. CAcceleratorFilter watches every event in the application: presses for its active window
 * are looked up and consumed, releases update the repeat guard wherever they arrive, and
 * deactivating or hiding the window releases every held key.
 */
#include "screen/accelerator_table.h"

#include <QApplication>

namespace {

// Other modifiers are masked off: Up pressed with the keypad modifier still matches the plain Up
// entry.
constexpr Qt::KeyboardModifiers kRelevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// The keypad's Enter is the same key as Return for the table.
int NormalisedKey(int key) { return key == Qt::Key_Enter ? Qt::Key_Return : key; }

}  // namespace

std::optional<std::size_t> CAcceleratorTable::Find(int key, Qt::KeyboardModifiers modifiers) const {
  key = NormalisedKey(key);
  // Shift+Tab arrives as Backtab; nothing in the tables uses either.
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const SAccelerator& entry = m_entries[i];
    // The first matching entry wins, so a later duplicate binding is never reached.
    if (NormalisedKey(entry.key) == key && (entry.modifiers & kRelevant) == (modifiers & kRelevant)) return i;
  }
  return std::nullopt;
}

std::optional<CommandId> CAcceleratorTable::Translate(int key, Qt::KeyboardModifiers modifiers) const {
  const auto index = Find(key, modifiers);
  if (!index) return std::nullopt;
  return m_entries[*index].command;
}

std::optional<CommandId> CAcceleratorTable::Translate(const QKeyEvent& event) const {
  return Translate(event.key(), event.modifiers());
}

// Entries without kOnce (F10, Shift+F12, F1) dispatch again on every auto-repeated press.
// Shift+F12 needs exactly Shift, so Ctrl+Shift+F12 matches nothing.
CAcceleratorTable CAcceleratorTable::MainFrame() {
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  return CAcceleratorTable({
      {Qt::Key_Up, none, ID_APKEY_UP, kOnce},
      {Qt::Key_Down, none, ID_APKEY_DOWN, kOnce},
      {Qt::Key_PageUp, none, ID_APKEY_PG_UP, kOnce},
      {Qt::Key_PageDown, none, ID_APKEY_PG_DOWN, kOnce},
      {Qt::Key_Space, none, ID_APKEY_SPACE, kOnce},
      {Qt::Key_Return, none, ID_APM_ENT_KEY_DOWN, kOnce},
      {Qt::Key_Escape, none, ID_APM_ESC_KEY_DOWN, kOnce},
      {Qt::Key_F5, none, ID_APKEY_F5, kOnce},
      {Qt::Key_F6, none, ID_APKEY_F6, kOnce},
      {Qt::Key_F9, none, ID_APKEY_F9, kOnce},
      {Qt::Key_F10, none, ID_APKEY_F10},
      {Qt::Key_F12, Qt::ShiftModifier, ID_APKEY_F12},
      {Qt::Key_F1, none, IDC_BTN_MSR_SETUP},
      {Qt::Key_F3, none, IDC_BTN_VIEW_RUN, kOnce},
      {Qt::Key_F8, none, IDC_BTN_MSR_START, kOnce},
      {Qt::Key_F4, none, IDC_BTN_RECORD_VIEWER, kOnce},
  });
}

CAcceleratorFilter::CAcceleratorFilter(QWidget* window, CAcceleratorTable table, Dispatch dispatch)
    : QObject(window), m_window(window), m_table(std::move(table)), m_dispatch(std::move(dispatch)) {
  // Installing on the application lets the filter see key releases sent to any object, including a
  // dialog opened while a key was held. The destructor removes it again.
  if (qApp != nullptr) qApp->installEventFilter(this);
}

CAcceleratorFilter::~CAcceleratorFilter() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool CAcceleratorFilter::eventFilter(QObject* watched, QEvent* event) {
  // The QPointer turns null once the window is destroyed, and from then on every event passes
  // through untouched.
  if (m_window == nullptr || !m_dispatch) return false;
  if (watched == m_window && (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)) {
    m_held.ReleaseAll();  // the releases go elsewhere now
    return false;
  }
  if (event->type() == QEvent::KeyRelease) {
    // A release counts wherever it arrives (a dialog may have opened meanwhile).
    const auto* key = static_cast<QKeyEvent*>(event);
    // Releases are matched by key alone, ignoring modifiers, so letting go of F12 after Shift
    // still releases the Shift+F12 entry. Every entry on that key gets the release.
    for (std::size_t i = 0; i < m_table.Entries().size(); ++i)
      if (NormalisedKey(m_table.Entries()[i].key) == NormalisedKey(key->key()))
        m_held.Release(static_cast<int>(i), key->isAutoRepeat());
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Only keys meant for this window (not for a dialog it opened) are translated.
  if (widget == nullptr || widget->window() != m_window || !m_window->isActiveWindow()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const auto index = m_table.Find(key->key(), key->modifiers());
  if (!index) return false;
  const SAccelerator& entry = m_table.Entries()[*index];
  // A press the guard refuses is still consumed, so an auto-repeated winch or run key never
  // reaches the focused control either.
  if (entry.once && !m_held.Press(static_cast<int>(*index), key->isAutoRepeat())) return true;
  m_dispatch(entry.command);
  // Returning true stops the press from being delivered any further.
  return true;
}
