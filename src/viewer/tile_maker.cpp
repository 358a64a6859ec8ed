/*
 * Builds record tiles on a worker thread started in the constructor. Want replaces the waiting
 * wishes and wakes Run, which takes the front wish, makes its tile with the lock released, appends
 * it to m_done and calls the ready callback; TakeReady hands the finished tiles over. Idle is true
 * only with no wish waiting and none in progress.
 */
#include "viewer/tile_maker.h"

#include <algorithm>

#include "viewer/record_lines.h"

CTileMaker::CTileMaker(std::string path, std::function<void()> ready)
    : m_path(std::move(path)), m_ready(std::move(ready)), m_thread([this] { Run(); }) {}

CTileMaker::~CTileMaker() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Emptying the queue makes Run stop at its next wait; a tile already in progress is finished
    // before join returns.
    m_stop = true;
    m_wishes.clear();
  }
  m_wake.notify_all();
  m_thread.join();
}

void CTileMaker::Want(std::vector<STileWish> wishes) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wishes.assign(wishes.begin(), wishes.end());
  }
  m_wake.notify_all();
}

std::vector<std::unique_ptr<SRecordTile>> CTileMaker::TakeReady() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::move(m_done);
}

bool CTileMaker::Idle() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_wishes.empty() && !m_busy;
}

void CTileMaker::Run() {
  // A file handle of its own: the screen's reader is never touched from here.
  CRecordLines lines;
  bool opened = false;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || !m_wishes.empty(); });
    if (m_stop) return;
    const STileWish wish = m_wishes.front();
    m_wishes.pop_front();
    m_busy = true;
    lock.unlock();
    if (!opened) opened = lines.Open(m_path);
    std::unique_ptr<SRecordTile> tile;
    if (opened) tile = MakeRecordTile(lines, wish.every, wish.index, wish.rows);
    if (!tile) {
      // Not even a failed tile could be made (no file, no memory): say so in its place.
      tile = std::make_unique<SRecordTile>();
      tile->every = wish.every, tile->index = wish.index, tile->rows = wish.rows;
      tile->width = lines.Pixels();
      tile->failed = true;
      tile->error = lines.ErrorText().empty() ? "out of memory" : lines.ErrorText();
    }
    lock.lock();
    m_done.push_back(std::move(tile));
    m_busy = false;
    lock.unlock();
    // Called unlocked, so the callback may itself call TakeReady or Idle.
    if (m_ready) m_ready();
    lock.lock();
  }
}
