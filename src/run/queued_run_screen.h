#pragma once
// The run's screen seen from the device link's thread: every call is recorded,
// and the UI thread applies the calls later, in the order made, to the real
// screen. The first call that finds nothing waiting posts one command to the
// view, whose handler calls Drain(); no further command is posted until a drain
// has emptied the queue. One thread makes the calls, one thread drains.
//
// Everything is allocated at construction. Developed lines go into a ring of
// line buffers; when the UI falls behind so far that the ring is full, further
// lines are not shown on the strip and are counted (DroppedLines; the record
// file is written elsewhere and misses none). Messages, notices, looks, plane
// traces and the snapshot calls are never dropped: should their room run out,
// it grows (an allocation is better than an operator missing a message).
// Neighbouring calls of the repaint kind (FollowDepth, RepaintDevelopedImage,
// PaintRingImageIfNew, RefreshStatusDuringRun, Redraw) are applied once each.
// Looks are kept in one slot: a look queued and not yet applied shows the
// latest look when its turn comes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/command_poster.h"
#include "run/msr_run_screen.h"

class CQueuedRunScreen final : public IMsrRunScreen {
 public:
  static constexpr int kLineSlots = 256;
  static constexpr int kMaxLineWidth = 720;
  static constexpr int kLineBytes = kMaxLineWidth * 3;
  // Room for a line and a repaint group per line slot, and the rare calls beside them.
  static constexpr int kEntrySlots = 4 * kLineSlots;
  static constexpr int kTextSlots = 8;
  static constexpr std::size_t kTextBytes = 512;

  // `command` is posted to `postTarget` through `poster`, from the calling thread.
  CQueuedRunScreen(IMsrRunScreen& target, ICommandPoster& poster, PostTarget postTarget, std::uint32_t command);
  CQueuedRunScreen(const CQueuedRunScreen&) = delete;
  CQueuedRunScreen& operator=(const CQueuedRunScreen&) = delete;

  // UI thread, on the posted command: applies the calls queued when it began,
  // in order, without holding the lock while the target runs. Calls made
  // meanwhile wait for the next command, which is then posted, so painting
  // never holds off the event loop for long. A Drain called from inside one
  // (a message box runs its own event loop) returns at once; the outer one
  // goes on after it.
  void Drain();

  // UI thread: the rows the strip shows, for StartDevelopedImage to return
  // before the UI has started a strip itself (e.g. once the view is laid out).
  void SetStripRows(int rows) { m_stripRows.store(rows, std::memory_order_relaxed); }
  // Lines not shown because the UI was too far behind, since construction.
  std::int64_t DroppedLines() const { return m_droppedLines.load(std::memory_order_relaxed); }

  // IMsrRunScreen, on the link thread.
  void ShowRunLook(const SMsrRunLook& look) override;
  void SetSpeedRange(int maxSpeedUmPerS, int warnLevelPercent) override;
  void SelectBackground() override;
  void LayoutDevelopedImage(int width, int lineStepUm) override;
  // Queues the start and returns at once the rows last published by the UI
  // side (SetStripRows, or the target's answer to the last start drained; 0
  // before either). The run uses the count only to decide when the strip
  // starts following the depth, and the strip's size does not change between
  // runs, so last run's answer serves this one.
  int StartDevelopedImage(const SMsrRunStrip& strip) override;
  // Copies the line: `pixels` may change as soon as this returns. A width
  // outside 1..kMaxLineWidth cannot be held and counts as dropped.
  void AppendDevelopedLine(const std::uint8_t* pixels, int width) override;
  void FollowDepth(int depthUm) override;
  void RepaintDevelopedImage() override;
  void PaintRingImageIfNew() override;
  void RefreshStatusDuringRun() override;
  void BeginRunSnapshots(int fileNumber) override;
  void TakeSnapshot() override;
  void EndRunSnapshots() override;
  void ShowMessage(const std::string& text) override;
  void ShowPlaneTrace(double centreUm, double heightMm, double phaseDeg, bool fracture) override;
  void ShowNotice(const std::string& text) override;
  void Redraw() override;

 private:
  enum class EKind : std::uint8_t {
    Look,
    SpeedRange,
    Background,
    Layout,
    StartStrip,
    Line,
    Repaint,  // a group of neighbouring repaint calls, see the bits below
    BeginSnapshots,
    TakeSnapshot,
    EndSnapshots,
    Message,
    Notice,
    PlaneTrace,
  };
  // The calls of a repaint group, applied in this order.
  static constexpr std::uint8_t kFollow = 1, kRepaintStrip = 2, kPaintRing = 4, kRefreshStatus = 8, kRedraw = 16;

  struct SEntry {
    EKind kind = EKind::Look;
    std::uint8_t repaint = 0;  // Repaint: the calls it stands for
    bool fracture = false;
    int a = 0;  // the first number of the call; Line: the width
    int b = 0;  // the second number; Line: the line slot
    double x = 0, y = 0, z = 0;
    SMsrRunStrip strip;
  };

  void Push(const SEntry& entry);                // a call that never coalesces with others
  void PushLocked(const SEntry& entry);           // the lock held; grows the queue when full
  void PushRepaint(std::uint8_t call, int depthUm = 0);
  void PushText(EKind kind, const std::string& text);
  void PostIfFirst(std::unique_lock<std::mutex>& lock);  // unlocks
  void Apply(const SEntry& entry);

  IMsrRunScreen& m_target;
  ICommandPoster& m_poster;
  const PostTarget m_postTarget;
  const std::uint32_t m_command;

  std::mutex m_lock;
  // Everything below up to the consumer's own fields is guarded by m_lock,
  // except the line buffers, which belong to whichever side holds their slot.
  std::vector<SEntry> m_entries;  // a ring: m_entryHead, m_entryCount
  int m_entryHead = 0;
  int m_entryCount = 0;
  std::unique_ptr<std::uint8_t[]> m_lineData;  // kLineSlots x kLineBytes
  int m_lineHead = 0;
  int m_lineCount = 0;  // slots filled and not yet applied
  std::vector<std::string> m_texts;  // a ring: m_textHead, m_textCount
  int m_textHead = 0;
  int m_textCount = 0;
  SMsrRunLook m_look;       // the latest look
  int m_looksQueued = 0;    // Look entries not yet taken
  bool m_lookOpen = false;  // the last Look entry is queued with only lines and repaints after it
  bool m_posted = false;    // a command is on its way or a drain is going on

  std::atomic<int> m_stripRows{0};
  std::atomic<std::int64_t> m_droppedLines{0};

  // The consumer's own: the look and text being applied, outside the lock.
  SMsrRunLook m_shownLook;
  std::string m_shownText;
  bool m_draining = false;
};
