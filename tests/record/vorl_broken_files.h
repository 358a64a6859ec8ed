#pragma once
// Broken record files, each named by its defect, with what the readers must
// make of it. Made here from the hand-laid headers, so the corpus is code,
// not binaries: ctest writes it out (make_broken_vorl_files) for the fuzz
// targets' one-file reproducers, and the tests replay it in-process.
#include <ostream>
#include <vector>

#include "record/vorl_file.h"
#include "vorl_test_files.h"

namespace vorltest {

struct BrokenFile {
  const char* name;  // the defect; the file is NAME.vorlx
  Block bytes;       // the whole file
  VorlOpenFailure failure;  // None: the file opens, `vorlx check` finds the defect
  EVorlHeaderFault fault;
  EVorlField field;
  const char* finding;  // part of what `vorlx check` says about the file
};

std::vector<BrokenFile> BrokenFiles();

inline void PrintTo(const BrokenFile& file, std::ostream* os) { *os << file.name; }

}  // namespace vorltest
