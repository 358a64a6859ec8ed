#pragma once
// Hands bands of composed rows from the composing thread to a writer thread that feeds them to
// a row sink, so composing (records read, axis and labels drawn) and encoding run side by side
// on two cores. The bands live in a fixed ring of buffers allocated once: the composer waits
// while every buffer is full, the writer while every buffer is empty; nothing is allocated per
// band or per row. The sink sees the same rows in the same order as without the hand-over.
//
//   CBandHandOver hand;
//   if (!hand.Allocate(2, stride * bandRows)) ...;   // before sink.Begin
//   hand.Start(sink);                                 // after sink.Begin succeeded
//   while (...) {
//     uint8_t* band = hand.Acquire();                 // null: the sink failed, stop
//     ... compose rows into band ...
//     hand.Submit(rows, stride);
//   }
//   if (!hand.Drain()) ...;                           // every band written? then sink.Finish()
// On any failure of the composer's own call Stop(), then sink.Abort(). Where no thread can be
// started, Submit writes the band itself (same output, one core).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class IDevImgRowSink;

class CBandHandOver {
 public:
  CBandHandOver() = default;
  ~CBandHandOver();  // stops the writer; bands not yet written are dropped
  CBandHandOver(const CBandHandOver&) = delete;
  CBandHandOver& operator=(const CBandHandOver&) = delete;

  // `slots` buffers (at least 1) of `bytes` each; false when the memory is not there.
  [[nodiscard]] bool Allocate(int slots, std::size_t bytes);
  // Starts handing bands to `sink` (whose Begin has succeeded).
  void Start(IDevImgRowSink& sink);
  // The next free buffer, after waiting for the writer if all are full; null once a write failed.
  [[nodiscard]] std::uint8_t* Acquire();
  // Hands over the buffer from the last Acquire: `rows` rows, `stride` bytes apart.
  void Submit(int rows, std::ptrdiff_t stride);
  // Waits until every band handed over is written, then ends the writer. False when a write failed.
  [[nodiscard]] bool Drain();
  // Ends the writer without writing the bands still waiting.
  void Stop();

  // True while a writer thread runs (false where none could be started).
  bool Threaded() const { return m_thread.joinable(); }

 private:
  struct SBand {
    std::unique_ptr<std::uint8_t[]> data;
    int rows = 0;
    std::ptrdiff_t stride = 0;
  };
  void WriterLoop();
  void Join();

  std::vector<SBand> m_bands;
  IDevImgRowSink* m_sink = nullptr;
  std::thread m_thread;
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_head = 0;     // next band the composer fills
  int m_tail = 0;     // next band the writer writes
  int m_queued = 0;   // bands submitted and not yet written
  bool m_acquired = false;
  bool m_failed = false;
  bool m_stopping = false;
};
