#pragma once
// Makes tiles of the developed image on a thread of its own, so that reading the record file
// (a slow disk, a file on a network share) never holds the UI thread. The screen says which
// tiles it lacks; the newest wishes replace older ones, so a fast scroll does not queue up tiles
// nobody looks at any more. Finished tiles are collected by the screen after `ready` is called
// (on the maker's thread).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "viewer/record_tiles.h"

struct STileWish {
  int every = 1;
  int index = 0;
  int rows = 0;
  bool operator==(const STileWish&) const = default;
};

class CTileMaker {
 public:
  CTileMaker(std::string path, std::function<void()> ready);
  ~CTileMaker();
  CTileMaker(const CTileMaker&) = delete;
  CTileMaker& operator=(const CTileMaker&) = delete;

  // The tiles the screen lacks now, most wanted first; replaces what was still waiting.
  void Want(std::vector<STileWish> wishes);
  std::vector<std::unique_ptr<SRecordTile>> TakeReady();
  // Nothing waiting and nothing being made.
  bool Idle() const;

 private:
  void Run();

  std::string m_path;
  std::function<void()> m_ready;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<STileWish> m_wishes;
  std::vector<std::unique_ptr<SRecordTile>> m_done;
  bool m_busy = false;
  bool m_stop = false;
  std::thread m_thread;
};
