/*
 * Creates a fresh, uniquely named directory under the system temporary directory and removes it
 * with all its contents on destruction.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

CTempDir::CTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "karvo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

CTempDir::~CTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}
