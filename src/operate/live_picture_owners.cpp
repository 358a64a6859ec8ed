#include "operate/live_picture_owners.h"

void CLivePictureOwners::Take(const void* owner) {
  if (owner != nullptr) m_owners.push_back(owner);
}

bool CLivePictureOwners::GiveBack(const void* owner) {
  if (m_owners.empty() || m_owners.back() != owner) return false;
  m_owners.pop_back();
  return true;
}
