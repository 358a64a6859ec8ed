/*
 * An IMsrRunScreen for the link thread. Each call becomes an entry in a ring that grows under
 * m_lock. Pixel lines go into a fixed block of slots and message texts into a ring of their own.
 * Only the first push after the queue empties posts a command to the UI thread. Drain, on the UI
 * thread, takes entries one at a time and applies them to the real screen outside the lock, then
 * posts again if more have arrived. Run looks collapse into the newest one, and consecutive
 * repaint-type calls merge into one entry's bit set.
 */
#include "run/queued_run_screen.h"

#include <cstring>
#include <utility>

CQueuedRunScreen::CQueuedRunScreen(IMsrRunScreen& target, ICommandPoster& poster, PostTarget postTarget,
                                   std::uint32_t command)
    : m_target(target),
      m_poster(poster),
      m_postTarget(postTarget),
      m_command(command),
      m_entries(kEntrySlots),
      m_lineData(new std::uint8_t[static_cast<std::size_t>(kLineSlots) * kLineBytes]()),
      m_texts(kTextSlots) {
  // Reserving capacity up front lets texts up to kTextBytes be assigned without first growing the
  // string.
  for (std::string& text : m_texts) text.reserve(kTextBytes);
  m_shownText.reserve(kTextBytes);
}

// ---- the link thread's side ----

void CQueuedRunScreen::PostIfFirst(std::unique_lock<std::mutex>& lock) {
  // m_posted stays true from the first push until Drain finds the queue empty, so at most one post
  // is pending. The post happens after unlocking, so the poster is never called while m_lock is
  // held.
  const bool post = !m_posted;
  m_posted = true;
  lock.unlock();
  if (post) m_poster.Post(m_postTarget, m_command);
}

void CQueuedRunScreen::PushLocked(const SEntry& entry) {
  const int size = static_cast<int>(m_entries.size());
  // When full, the ring doubles and is unrolled from its head. With size 4, head 3 and count 4,
  // the new ring gets the old entries 3, 0, 1, 2 in slots 0 to 3, and its head becomes 0.
  if (m_entryCount == size) {
    std::vector<SEntry> grown(m_entries.size() * 2);
    for (int i = 0; i < m_entryCount; ++i) grown[i] = m_entries[(m_entryHead + i) % size];
    m_entries.swap(grown);
    m_entryHead = 0;
  }
  m_entries[(m_entryHead + m_entryCount) % static_cast<int>(m_entries.size())] = entry;
  ++m_entryCount;
  // A look queued after this call must show after it, so it needs an entry of its own.
  if (entry.kind != EKind::Line && entry.kind != EKind::Repaint) m_lookOpen = false;
}

void CQueuedRunScreen::Push(const SEntry& entry) {
  std::unique_lock<std::mutex> lock(m_lock);
  PushLocked(entry);
  PostIfFirst(lock);
}

void CQueuedRunScreen::PushRepaint(std::uint8_t call, int depthUm) {
  std::unique_lock<std::mutex> lock(m_lock);
  // Merges into the newest entry when that is already a repaint; no post is needed because that
  // entry is still queued. Example: FollowDepth(1000), then RepaintDevelopedImage, then
  // FollowDepth(1250), with no drain between them, leave one entry with the follow and strip bits
  // set and a = 1250.
  if (m_entryCount > 0) {
    const int size = static_cast<int>(m_entries.size());
    SEntry& last = m_entries[(m_entryHead + m_entryCount - 1) % size];
    if (last.kind == EKind::Repaint) {
      last.repaint |= call;
      if (call == kFollow) last.a = depthUm;
      return;
    }
  }
  SEntry entry;
  entry.kind = EKind::Repaint;
  entry.repaint = call;
  entry.a = depthUm;
  PushLocked(entry);
  PostIfFirst(lock);
}

void CQueuedRunScreen::PushText(EKind kind, const std::string& text) {
  std::unique_lock<std::mutex> lock(m_lock);
  const int size = static_cast<int>(m_texts.size());
  // Texts are moved, not copied, into the doubled ring, and the new slots get the usual reserve.
  // The texts stay in the same order as their Message and Notice entries, which Drain relies on
  // when it takes them from the head.
  if (m_textCount == size) {
    std::vector<std::string> grown(m_texts.size() * 2);
    for (int i = 0; i < m_textCount; ++i) grown[i] = std::move(m_texts[(m_textHead + i) % size]);
    for (std::size_t i = m_textCount; i < grown.size(); ++i) grown[i].reserve(kTextBytes);
    m_texts.swap(grown);
    m_textHead = 0;
  }
  m_texts[(m_textHead + m_textCount) % static_cast<int>(m_texts.size())] = text;
  ++m_textCount;
  SEntry entry;
  entry.kind = kind;
  PushLocked(entry);
  PostIfFirst(lock);
}

void CQueuedRunScreen::ShowRunLook(const SMsrRunLook& look) {
  std::unique_lock<std::mutex> lock(m_lock);
  m_look = look;
  // While a Look entry is open, later looks only overwrite m_look. Drain reads m_look when it
  // takes the entry, so the newest look is the one shown.
  if (m_lookOpen) return;  // the queued look shows this one when its turn comes
  SEntry entry;
  entry.kind = EKind::Look;
  PushLocked(entry);
  // Counts the Look entries in the queue; Drain reopens merging only when the last one has been
  // taken.
  ++m_looksQueued;
  m_lookOpen = true;
  PostIfFirst(lock);
}

void CQueuedRunScreen::SetSpeedRange(int maxSpeedUmPerS, int warnLevelPercent) {
  SEntry entry;
  entry.kind = EKind::SpeedRange;
  entry.a = maxSpeedUmPerS;
  entry.b = warnLevelPercent;
  Push(entry);
}

void CQueuedRunScreen::SelectBackground() {
  SEntry entry;
  entry.kind = EKind::Background;
  Push(entry);
}

void CQueuedRunScreen::LayoutDevelopedImage(int width, int lineStepUm) {
  SEntry entry;
  entry.kind = EKind::Layout;
  entry.a = width;
  entry.b = lineStepUm;
  Push(entry);
}

int CQueuedRunScreen::StartDevelopedImage(const SMsrRunStrip& strip) {
  SEntry entry;
  entry.kind = EKind::StartStrip;
  entry.strip = strip;
  Push(entry);
  // The target answers only when the UI thread applies this entry, so the value returned is the
  // row count from the last start the UI already applied, not from this one.
  return m_stripRows.load(std::memory_order_relaxed);
}

void CQueuedRunScreen::AppendDevelopedLine(const std::uint8_t* pixels, int width) {
  // Lines that are missing, empty or too wide are counted as dropped and never queued.
  if (pixels == nullptr || width <= 0 || width > kMaxLineWidth) {
    m_droppedLines.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  std::unique_lock<std::mutex> lock(m_lock);
  // Lines never grow the ring. When the slots or the entries are full, the line is dropped and
  // counted, so a slow UI loses lines rather than memory.
  if (m_lineCount == kLineSlots || m_entryCount == static_cast<int>(m_entries.size())) {
    lock.unlock();
    m_droppedLines.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const int slot = (m_lineHead + m_lineCount) % kLineSlots;
  // The copy takes 3 bytes per pixel, so a width of 720 copies 2160 bytes.
  std::memcpy(m_lineData.get() + static_cast<std::size_t>(slot) * kLineBytes, pixels,
              static_cast<std::size_t>(width) * 3);
  ++m_lineCount;
  SEntry entry;
  entry.kind = EKind::Line;
  entry.a = width;
  entry.b = slot;
  PushLocked(entry);
  PostIfFirst(lock);
}

void CQueuedRunScreen::FollowDepth(int depthUm) { PushRepaint(kFollow, depthUm); }
void CQueuedRunScreen::RepaintDevelopedImage() { PushRepaint(kRepaintStrip); }
void CQueuedRunScreen::PaintRingImageIfNew() { PushRepaint(kPaintRing); }
void CQueuedRunScreen::RefreshStatusDuringRun() { PushRepaint(kRefreshStatus); }
void CQueuedRunScreen::Redraw() { PushRepaint(kRedraw); }

void CQueuedRunScreen::BeginRunSnapshots(int fileNumber) {
  SEntry entry;
  entry.kind = EKind::BeginSnapshots;
  entry.a = fileNumber;
  Push(entry);
}

void CQueuedRunScreen::TakeSnapshot() {
  SEntry entry;
  entry.kind = EKind::TakeSnapshot;
  Push(entry);
}

void CQueuedRunScreen::EndRunSnapshots() {
  SEntry entry;
  entry.kind = EKind::EndSnapshots;
  Push(entry);
}

void CQueuedRunScreen::ShowMessage(const std::string& text) { PushText(EKind::Message, text); }
void CQueuedRunScreen::ShowNotice(const std::string& text) { PushText(EKind::Notice, text); }

void CQueuedRunScreen::ShowPlaneTrace(double centreUm, double heightMm, double phaseDeg, bool fracture) {
  SEntry entry;
  entry.kind = EKind::PlaneTrace;
  entry.x = centreUm;
  entry.y = heightMm;
  entry.z = phaseDeg;
  entry.fracture = fracture;
  Push(entry);
}

// ---- the UI thread's side ----

void CQueuedRunScreen::Drain() {
  // A target call that runs its own event loop, such as a message box, could reach Drain again
  // through the posted command; the flag turns that nested call away. The guard object below
  // clears the flag however the function ends.
  if (m_draining) return;
  m_draining = true;
  struct SDrainingEnds {
    bool& flag;
    ~SDrainingEnds() { flag = false; }
  } drainingEnds{m_draining};

  int budget = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The budget is the count at the start, so entries pushed during draining wait for the next
    // post and the UI thread is not held while the link keeps pushing.
    budget = m_entryCount;
  }
  for (; budget > 0; --budget) {
    SEntry entry;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_entryCount == 0) break;
      entry = m_entries[m_entryHead];
      m_entryHead = (m_entryHead + 1) % static_cast<int>(m_entries.size());
      --m_entryCount;
      if (entry.kind == EKind::Look) {
        // The look is copied under the lock, so Apply shows a consistent copy even while the link
        // thread overwrites m_look.
        m_shownLook = m_look;
        if (--m_looksQueued == 0) m_lookOpen = false;
      } else if (entry.kind == EKind::Message || entry.kind == EKind::Notice) {
        // The text moves out, so the ring may grow while the target shows it.
        m_shownText.swap(m_texts[m_textHead]);
        m_textHead = (m_textHead + 1) % static_cast<int>(m_texts.size());
        --m_textCount;
      }
    }
    // Runs without the lock, so the link thread can keep pushing while the target paints.
    Apply(entry);
    if (entry.kind == EKind::Line) {
      // Only now may the link thread fill the slot again.
      std::lock_guard<std::mutex> lock(m_lock);
      m_lineHead = (m_lineHead + 1) % kLineSlots;
      --m_lineCount;
    }
  }

  // The flag stays set only while entries remain, and then one new post covers them. Otherwise the
  // next push will post.
  std::unique_lock<std::mutex> lock(m_lock);
  const bool more = m_entryCount > 0;
  m_posted = more;
  lock.unlock();
  if (more) m_poster.Post(m_postTarget, m_command);
}

void CQueuedRunScreen::Apply(const SEntry& entry) {
  switch (entry.kind) {
    case EKind::Look:
      m_target.ShowRunLook(m_shownLook);
      break;
    case EKind::SpeedRange:
      m_target.SetSpeedRange(entry.a, entry.b);
      break;
    case EKind::Background:
      m_target.SelectBackground();
      break;
    case EKind::Layout:
      m_target.LayoutDevelopedImage(entry.a, entry.b);
      break;
    case EKind::StartStrip:
      m_stripRows.store(m_target.StartDevelopedImage(entry.strip), std::memory_order_relaxed);
      break;
    case EKind::Line:
      m_target.AppendDevelopedLine(m_lineData.get() + static_cast<std::size_t>(entry.b) * kLineBytes, entry.a);
      break;
    case EKind::Repaint:
      // The bits of a merged repaint are applied in this fixed order whatever order the calls came
      // in, so the depth is followed before the strip is repainted.
      if (entry.repaint & kFollow) m_target.FollowDepth(entry.a);
      if (entry.repaint & kRepaintStrip) m_target.RepaintDevelopedImage();
      if (entry.repaint & kPaintRing) m_target.PaintRingImageIfNew();
      if (entry.repaint & kRefreshStatus) m_target.RefreshStatusDuringRun();
      if (entry.repaint & kRedraw) m_target.Redraw();
      break;
    case EKind::BeginSnapshots:
      m_target.BeginRunSnapshots(entry.a);
      break;
    case EKind::TakeSnapshot:
      m_target.TakeSnapshot();
      break;
    case EKind::EndSnapshots:
      m_target.EndRunSnapshots();
      break;
    case EKind::Message:
      m_target.ShowMessage(m_shownText);
      break;
    case EKind::Notice:
      m_target.ShowNotice(m_shownText);
      break;
    case EKind::PlaneTrace:
      m_target.ShowPlaneTrace(entry.x, entry.y, entry.z, entry.fracture);
      break;
  }
}
