#pragma once
// The developed-image export at the end of a recording run, as the run sees
// it: started once the record file is closed and the winch stop is on the
// wire, running off the UI thread, asked about on the view's update.
#include <optional>
#include <string>

#include "record/filled_ranges.h"

class IMsrRunExport {
 public:
  virtual ~IMsrRunExport() = default;
  // Starts the JPEG of a closed record file; false when it could not start. `losses`: the run's
  // filled lines and unwritten records for the depth file; none for a run recovered from its
  // file alone, whose depth file keeps what it already says of them.
  virtual bool Start(const std::string& recordPath, const std::optional<SRunLosses>& losses) = 0;
  virtual bool Busy() const = 0;
  // Percent done of the running export (0..100).
  virtual int Percent() const = 0;
  // True once for each export that ended; `failure` gets the reason, empty on success.
  virtual bool TakeFinished(std::string* failure) = 0;
  // Blocks until the running export has ended (program end).
  virtual void Wait() = 0;
};
