/*
 * Saves the ring image as JPEG files. During a run they are named by run number and depth, and
 * outside one by local time and depth. Take copies the picture and queues it on the writer,
 * recording the ticket in m_queued. Collect later matches finished tickets to report OK or NG for
 * a single shot, or a running count for run shots. Flush waits for the writer and then collects.
 * StartRun begins a new count and serial, so results still arriving from an earlier run do not add
 * to it.
 */
#include "screen/capture_snapshot.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "imaging/vw_capture.h"

SLocalTime SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

CCaptureSnapshot::CCaptureSnapshot(CVwCapture& ring, ResultText resultText, LocalClock clock)
    : m_ring(ring), m_resultText(std::move(resultText)), m_clock(std::move(clock)) {}

void CCaptureSnapshot::SetFolder(const std::string& folder) {
  m_folder = folder;
  // An empty folder stays empty, so names are used as they are; otherwise a trailing slash is
  // added once.
  if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

void CCaptureSnapshot::StartRun(int runNumber) {
  m_runNumber = runNumber;
  m_count = 0;
  m_inRun = true;
  ++m_runSerial;
}

std::string CCaptureSnapshot::BaseName(double depth) const {
  char name[96];
  if (m_inRun) {
    // For example, run 7 at depth 12.5 gives "007_12.500".
    std::snprintf(name, sizeof name, "%03d_%.3f", m_runNumber, depth);
  } else {
    const SLocalTime t = m_clock();
    std::snprintf(name, sizeof name, "%4d%02d%02d-%02d%02d%02d_%.3f", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, depth);
  }
  return name;
}

namespace {
// A dangling link counts as taken too: writing through it would land elsewhere.
bool PathTaken(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return status.type() != std::filesystem::file_type::not_found;
}
}  // namespace

std::string CCaptureSnapshot::MakeUniquePath(const std::string& name) const {
  std::string path = m_folder + name + ".jpg";
  // Both the disk and the writes still queued are checked, so two shots at the same depth get "-1"
  // and "-2" suffixes even before the first file exists.
  for (int n = 1; PathTaken(path) || m_writer.IsPending(path); ++n)
    path = m_folder + name + "-" + std::to_string(n) + ".jpg";
  return path;
}

bool CCaptureSnapshot::Take(double depth) {
  const std::string path = MakeUniquePath(BaseName(depth));
  std::unique_ptr<RDIBitmap> picture;
  if (!m_inRun) {
    // Files taken outside a run never show the sample circle.
    const bool circle = m_ring.CircleVisible();
    // The circle is hidden only for the copy and then restored to its previous state.
    m_ring.SetCircleVisible(false);
    picture = m_ring.CopySquare();
    m_ring.SetCircleVisible(circle);
  } else {
    picture = m_ring.CopySquare();
  }
  if (picture == nullptr) {
    // A failed copy during a run reports no text; only the false result tells the caller.
    if (!m_inRun && m_resultText) m_resultText("NG", false);
    return false;
  }
  const std::uint64_t ticket = m_writer.Queue(std::move(picture), path);
  // The run state is captured when the picture is queued, because the run may end or restart
  // before the write finishes.
  m_queued[ticket] = {m_inRun, m_runSerial};
  return true;
}

void CCaptureSnapshot::Collect() {
  for (const CJpegWriteQueue::SResult& result : m_writer.TakeResults()) {
    const auto queued = m_queued.find(result.ticket);
    if (queued == m_queued.end()) continue;
    const SQueued taken = queued->second;
    m_queued.erase(queued);
    if (!taken.inRun) {
      if (m_resultText) m_resultText(result.saved ? "OK" : "NG", false);
    } else if (result.saved && taken.runSerial == m_runSerial) {
      ++m_count;
      if (m_resultText) m_resultText(std::to_string(m_count), true);
    }
  }
}

void CCaptureSnapshot::Flush() {
  // After WaitIdle every queued write has a result, so Collect reports them all.
  m_writer.WaitIdle();
  Collect();
}
