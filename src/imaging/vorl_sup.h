#pragma once
// The column table of the ring image: output column i (0-639) of the ring bitmap takes frame pixel
// i * 720 / 640, i.e. about every ninth frame pixel is skipped. Entries are byte offsets within a
// frame row. The table is computed at compile time, so it exists before any user; CVorlSUP keeps the
// instance count that the windows using the table hold.
#include <array>

inline constexpr int kRingColumns = 640;

class CVorlSUP {
 public:
  using Table = std::array<int, kRingColumns>;

  CVorlSUP();
  virtual ~CVorlSUP();
  CVorlSUP(const CVorlSUP&) = delete;
  CVorlSUP& operator=(const CVorlSUP&) = delete;

  static const Table& ColumnTable();
  static int Instances();
};
