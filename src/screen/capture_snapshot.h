#pragma once
// Snapshots: the live ring square saved as a JPEG in the record folder, named
// after the depth. Outside a run the name carries the date and time and the
// result text says "OK" or "NG"; during a run it carries the run's number and
// the text counts the snapshots of the run.
#include <functional>
#include <string>

class CVwCapture;

struct SLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
SLocalTime SystemLocalTime();

class CCaptureSnapshot {
 public:
  using ResultText = std::function<void(const std::string& text)>;
  using LocalClock = std::function<SLocalTime()>;

  CCaptureSnapshot(CVwCapture& ring, ResultText resultText, LocalClock clock = &SystemLocalTime);
  virtual ~CCaptureSnapshot() = default;

  // Writes one snapshot at `depth` metres; true when the file was written.
  bool Take(double depth);
  // The folder and `name` + ".jpg", or + "-1.jpg", "-2.jpg" ... when taken.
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
};
