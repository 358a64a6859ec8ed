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

#include "platform/command_ids.h"

struct SAccelerator {
  int key;  // Qt::Key
  Qt::KeyboardModifiers modifiers;
  CommandId command;
};

class CAcceleratorTable {
 public:
  CAcceleratorTable() = default;
  explicit CAcceleratorTable(std::vector<SAccelerator> entries) : m_entries(std::move(entries)) {}

  std::optional<CommandId> Translate(int key, Qt::KeyboardModifiers modifiers) const;
  std::optional<CommandId> Translate(const QKeyEvent& event) const;
  const std::vector<SAccelerator>& Entries() const { return m_entries; }

  // The main frame's table, the main key table.
  static CAcceleratorTable MainFrame();

 private:
  std::vector<SAccelerator> m_entries;
};

// Translates key presses for one top-level window while it is the active
// window: a matching key is handed to `dispatch` and goes no further.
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
};
