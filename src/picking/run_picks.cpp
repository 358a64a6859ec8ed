#include "picking/run_picks.h"

#include "picking/depth_file_picks.h"
#include "picking/record_picks.h"
#include "record/vorl_file.h"

SRunPicks LoadRunPicks(const std::string& recordPath, const std::atomic<bool>* stop) {
  SRunPicks run;
  if (ReadDepthFilePicks(recordPath, run.picks) == EDepthFilePicks::kListed) {
    run.source = ERunPicksSource::kDepthFile;
    return run;
  }
  // A depth file whose picks cannot be read is passed over: the record file is the truth.
  CVorlFile file;
  if (!file.Open(recordPath)) {
    run.reason = "the record file cannot be opened";
    return run;
  }
  if (!PickRecordFile(file, run.picks, run.reason, stop)) return run;
  run.source = ERunPicksSource::kPicked;
  return run;
}
