#pragma once
// The table behind each drawing-object store: one object per key, shared by
// everyone who asks while at least one store instance is alive, all released
// together when the last one goes. Entries never move once made, so handed-out
// pointers stay valid for the life of the table.
#include <deque>
#include <optional>
#include <utility>

template <class Key, class Object>
class CSharedCache {
 public:
  void Retain() { ++m_users; }
  void Drop() {
    if (m_users > 0 && --m_users == 0) m_entries.clear();
  }
  bool Alive() const { return m_users > 0; }
  int Count() const { return static_cast<int>(m_entries.size()); }

  // The object for `key`, made by `make` (returning std::optional<Object>) the
  // first time; nullptr when no store is alive or `make` gives nothing.
  template <class Make>
  const Object* Get(const Key& key, Make&& make) {
    if (!Alive()) return nullptr;
    for (const auto& [k, object] : m_entries) {
      if (k == key) return &object;
    }
    std::optional<Object> made = make();
    if (!made) return nullptr;
    m_entries.emplace_back(key, std::move(*made));
    return &m_entries.back().second;
  }

 private:
  std::deque<std::pair<Key, Object>> m_entries;
  int m_users = 0;
};
