#pragma once
// Snapshots: the live ring square saved as a JPEG in the record folder, named
// after the depth. Outside a run the name carries the date and time and the
// result text says "OK" or "NG"; during a run it carries the run's number and
// the text counts the snapshots of the run. The picture is copied at once and
// written on a worker thread; the result text follows when the file is there.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "imaging/jpeg_write_queue.h"

class CVwCapture;

struct SLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
SLocalTime SystemLocalTime();

class CCaptureSnapshot {
 public:
  // `inRun`: the text counts a run's snapshots (else it is "OK" or "NG").
  using ResultText = std::function<void(const std::string& text, bool inRun)>;
  using LocalClock = std::function<SLocalTime()>;

  CCaptureSnapshot(CVwCapture& ring, ResultText resultText, LocalClock clock = &SystemLocalTime);
  virtual ~CCaptureSnapshot() = default;

  // Copies the ring square now and queues its file for `depth` metres; true
  // when queued. Outside a run a picture that cannot be copied says "NG" at once.
  bool Take(double depth);
  // Gives the result texts of the files written since the last call (the
  // view's regular updates call it).
  void Collect();
  // Waits until every queued file is written, then collects.
  void Flush();
  // The folder and `name` + ".jpg", or + "-1.jpg", "-2.jpg" ... when taken or
  // still to be written.
  std::string MakeUniquePath(const std::string& name) const;
  // The file name (without folder and extension) Take would start from.
  std::string BaseName(double depth) const;

  // The record folder; a missing trailing '/' is added.
  void SetFolder(const std::string& folder);
  const std::string& Folder() const { return m_folder; }

  // The run names the snapshots from its start until it stops.
  void StartRun(int runNumber);
  void StopRun() { m_inRun = false; }
  bool InRun() const { return m_inRun; }
  int RunNumber() const { return m_runNumber; }
  int Count() const { return m_count; }

 private:
  CVwCapture& m_ring;
  ResultText m_resultText;
  LocalClock m_clock;
  std::string m_folder;
  int m_runNumber = 0;
  int m_count = 0;
  bool m_inRun = false;
  // Each run's own serial, so a late file of an earlier run never counts in the next.
  int m_runSerial = 0;
  struct SQueued {
    bool inRun;
    int runSerial;
  };
  std::map<std::uint64_t, SQueued> m_queued;
  CJpegWriteQueue m_writer;  // last: its end writes what is still queued
};
