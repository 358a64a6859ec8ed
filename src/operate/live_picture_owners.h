#pragma once
// Who has the live ring picture: the main view when nobody took it, else the
// last dialog that took it. A dialog opened from another one takes it over and
// gives it back to that one; the hand-backs come in the reverse order of the
// takes, and only the one that has it now can give it back.
#include <vector>

class CLivePictureOwners {
 public:
  // `owner` takes the picture (identified by its address; never null).
  void Take(const void* owner);
  // False (and nothing changes) when `owner` does not have the picture now.
  bool GiveBack(const void* owner);
  // Null: the view's own.
  const void* Owner() const { return m_owners.empty() ? nullptr : m_owners.back(); }
  bool Lent() const { return !m_owners.empty(); }
  int Depth() const { return static_cast<int>(m_owners.size()); }

 private:
  std::vector<const void*> m_owners;
};
