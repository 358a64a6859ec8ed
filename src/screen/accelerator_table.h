#pragma once
// Key bindings that turn keys into command numbers, as accelerator tables
// do: the key and its Shift/Ctrl/Alt state must match exactly (the keypad
// state does not count). A window translates keys with its table before the
// focused control sees them; see CAcceleratorFilter.
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "operate/key_repeat_guard.h"
#include "platform/command_ids.h"

struct SAccelerator {
  int key;  // Qt::Key
  Qt::KeyboardModifiers modifiers;
  CommandId command;
  // Keys that command the winch, a run, the depth or a file count once while
  // held: their auto-repeated presses are ignored (CKeyRepeatGuard).
  bool once = false;
};
inline constexpr bool kOnce = true;

class CAcceleratorTable {
 public:
  CAcceleratorTable() = default;
  explicit CAcceleratorTable(std::vector<SAccelerator> entries) : m_entries(std::move(entries)) {}

  std::optional<CommandId> Translate(int key, Qt::KeyboardModifiers modifiers) const;
  std::optional<CommandId> Translate(const QKeyEvent& event) const;
  // The index of the matching entry.
  std::optional<std::size_t> Find(int key, Qt::KeyboardModifiers modifiers) const;
  const std::vector<SAccelerator>& Entries() const { return m_entries; }

  // The main frame's table, the main key table.
  static CAcceleratorTable MainFrame();

 private:
  std::vector<SAccelerator> m_entries;
};

// Translates key presses for one top-level window while it is the active
// window: a matching key is handed to `dispatch` and goes no further. For
// entries marked `once` a held key gives one command (the repeat rule of
// CKeyRepeatGuard; the window losing the focus releases every key).
class CAcceleratorFilter final : public QObject {
 public:
  using Dispatch = std::function<void(CommandId)>;
  CAcceleratorFilter(QWidget* window, CAcceleratorTable table, Dispatch dispatch);
  ~CAcceleratorFilter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_window;
  CAcceleratorTable m_table;
  Dispatch m_dispatch;
  CKeyRepeatGuard m_held;
};
