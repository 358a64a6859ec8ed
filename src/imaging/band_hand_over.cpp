/*
 * Passes a fixed ring of band buffers from one composing thread to one writer thread. The composer
 * takes the buffer at m_head with Acquire and hands it over with Submit, which advances m_head and
 * counts it in m_queued; WriterLoop writes the buffer at m_tail to the sink outside the lock, then
 * advances m_tail and lowers m_queued. Changes to the counters and to m_failed or m_stopping
 * happen under m_lock and are followed by notify_all on m_changed, which both sides wait on.
 * Without a writer thread, Submit writes the band itself and m_head never moves, so the same
 * buffer is reused.
 */
#include "imaging/band_hand_over.h"

#include <new>
#include <system_error>

#include "imaging/dev_img_row_sink.h"

CBandHandOver::~CBandHandOver() { Stop(); }

bool CBandHandOver::Allocate(int slots, std::size_t bytes) {
  Stop();
  m_bands.clear();
  // A count below 1 becomes one buffer, and a size below 1 becomes one byte.
  m_bands.resize(static_cast<std::size_t>(slots > 0 ? slots : 1));
  for (SBand& band : m_bands) {
    band.data.reset(new (std::nothrow) std::uint8_t[bytes > 0 ? bytes : 1]);
    if (!band.data) {
      // A partly allocated ring is dropped, so the ring is either complete or empty, and an empty
      // ring makes Acquire return null.
      m_bands.clear();
      return false;
    }
  }
  return true;
}

void CBandHandOver::Start(IDevImgRowSink& sink) {
  Stop();
  m_sink = &sink;
  m_head = m_tail = m_queued = 0;
  m_acquired = m_failed = m_stopping = false;
  if (m_bands.size() < 2) return;  // one buffer: nothing to overlap, Submit writes it
  try {
    m_thread = std::thread([this] { WriterLoop(); });
  } catch (const std::system_error&) {
    // No thread to be had: Submit writes each band itself.
  }
}

std::uint8_t* CBandHandOver::Acquire() {
  if (m_bands.empty() || !m_sink) return nullptr;
  std::unique_lock<std::mutex> lock(m_lock);
  // Blocks while every buffer is queued; a failed write also ends the wait, so the composer never
  // waits on a writer that has already returned.
  m_changed.wait(lock, [&] { return m_queued < static_cast<int>(m_bands.size()) || m_failed; });
  if (m_failed) return nullptr;
  m_acquired = true;
  return m_bands[static_cast<std::size_t>(m_head)].data.get();
}

void CBandHandOver::Submit(int rows, std::ptrdiff_t stride) {
  if (!m_acquired) return;
  m_acquired = false;
  SBand& band = m_bands[static_cast<std::size_t>(m_head)];
  band.rows = rows;
  band.stride = stride;
  if (!m_thread.joinable()) {
    if (!m_sink->WriteRows(band.data.get(), stride, rows)) m_failed = true;
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_head = (m_head + 1) % static_cast<int>(m_bands.size());
    ++m_queued;
  }
  m_changed.notify_all();
}

void CBandHandOver::WriterLoop() {
  for (;;) {
    SBand* band = nullptr;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_changed.wait(lock, [&] { return m_queued > 0 || m_stopping; });
      if (m_queued == 0 || m_stopping) return;  // drained, or told to drop the rest
      band = &m_bands[static_cast<std::size_t>(m_tail)];
    }
    // The band stays counted as queued while it is written, so the composer cannot refill it.
    const bool written = m_sink->WriteRows(band->data.get(), band->stride, band->rows);
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      m_tail = (m_tail + 1) % static_cast<int>(m_bands.size());
      --m_queued;
      if (!written) m_failed = true;
    }
    m_changed.notify_all();
    // After a failed write the loop ends; Acquire and Drain see m_failed and stop waiting.
    if (!written) return;
  }
}

bool CBandHandOver::Drain() {
  if (m_thread.joinable()) {
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_changed.wait(lock, [&] { return m_queued == 0 || m_failed; });
    }
    Stop();
  }
  m_sink = nullptr;
  return !m_failed;
}

void CBandHandOver::Stop() {
  if (!m_thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_stopping = true;
  }
  m_changed.notify_all();
  m_thread.join();
}
