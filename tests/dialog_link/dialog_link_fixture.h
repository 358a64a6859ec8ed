#pragma once
// The dialogs against a link that lives on a thread of its own: the view's
// fake host hands out a link whose executor runs each piece of work on that
// thread. Between two pieces of work everything a dialog may read on the link
// (the link state and status record, the parameter unit's records, the frame
// buffers) holds junk: "no unit", a foreign circle, flat frames, restored
// before the next work. A dialog that reads or writes any of it outside the
// executor therefore shows or keeps the wrong thing, in every build. After
// each work the link thread writes that junk again, unordered with the test's
// thread, so ThreadSanitizer reports such a touch too. The test's own looks at
// the unit go through the executor as well.
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>

#include "device/unit_usb_cap.h"
#include "dialog_fixture.h"
#include "imgsetup_fixture.h"
#include "threaded_link_executor.h"

class DialogLinkFixture : public ImgSetupMixin<DialogFixture> {
 public:
  void SetUp() override {
    ImgSetupMixin<DialogFixture>::SetUp();
    m_frames = std::make_unique<std::uint8_t[]>(kAllFrameBytes);
    exec.emplace(CThreadedLinkExecutor::SHooks{[this] { Mend(); }, [this] { Spoil(); }, [this] { Rewrite(); }});
    host.link.emplace(ThreadedLink());
    OnLink([] {});  // from here on the link holds its junk between two pieces of work
  }
  void TearDown() override {
    exec.reset();
    ImgSetupMixin<DialogFixture>::TearDown();
  }

  SServiceLink ThreadedLink() { return SServiceLink{prm, cap, ctx.link, &*exec}; }

  // `f` on the link's thread; the test fails when it did not run.
  template <typename F>
  void OnLink(F&& f) {
    ASSERT_TRUE(LinkRun(&*exec, f));
  }
  // Commands with `code` the unit took since the last ClearCommands().
  std::size_t Commands(std::uint8_t code) {
    std::size_t count = 0;
    OnLink([&] { count = Received(code).size(); });
    return count;
  }
  std::size_t CommandsWithData() {
    std::size_t count = 0;
    OnLink([&] { count = ReceivedWithData().size(); });
    return count;
  }
  void ClearCommands() {
    OnLink([&] { unit.ClearHistory(); });
  }
  // `count` ticks on the link's thread, then the view's status update.
  void Update(int count = 8) {
    OnLink([&] { Tick(count); });
    host.PostStatusUpdate();
  }

  std::optional<CThreadedLinkExecutor> exec;

 private:
  static constexpr std::size_t kStatusBytes = 108;  // record and extension
  static constexpr std::size_t kAllFrameBytes = CUnitUsbCap::kFrameBytes * CUnitUsbCap::kBufferCount;

  std::uint8_t* Frames() { return const_cast<std::uint8_t*>(cap.Buffer(0)); }  // the unit's own three buffers

  struct SKept {
    bool unitMatched, unitReady, statusReadingEnabled, linkStale, statusValid, runLayout;
    std::array<std::uint8_t, kStatusBytes> status;
    SmplCirParam circle;
    SCircleDisplay display;
    SSignalParam signal;
    SDepthBlock depth;
  };

  // After each work: junk where a dialog could look.
  void Spoil() {
    CLinkState& link = ctx.link;
    m_kept = SKept{link.unitMatched, link.unitReady, link.statusReadingEnabled, link.linkStale, link.statusValid,
                   link.runLayout, {}, prm.sampleCircle, prm.circleDisplay, prm.signal, prm.depthBlock};
    std::memcpy(m_kept->status.data(), link.StatusBuffer(), kStatusBytes);
    std::memcpy(m_frames.get(), Frames(), kAllFrameBytes);
    link.unitMatched = link.unitReady = link.statusReadingEnabled = link.statusValid = false;
    link.linkStale = link.runLayout = true;
    std::memset(link.StatusBuffer(), 0xA5, kStatusBytes);
    prm.sampleCircle = SmplCirParam{0xA5A5, 0, 1, 100, 100, 60};
    prm.circleDisplay.colourIndex = 3;
    std::memset(prm.signal.bytes, 0xA5, sizeof prm.signal.bytes);
    prm.depthBlock.word0 = prm.depthBlock.word10 = prm.depthBlock.word12 = 0xA5A5;
    prm.depthBlock.encoderStep = 0xA5A5;
    prm.depthBlock.depth = -0x5A5A5A5A;
    std::memset(Frames(), 0xA5, kAllFrameBytes);
  }
  // Before each work: the link as it was.
  void Mend() {
    if (!m_kept) return;
    CLinkState& link = ctx.link;
    link.unitMatched = m_kept->unitMatched;
    link.unitReady = m_kept->unitReady;
    link.statusReadingEnabled = m_kept->statusReadingEnabled;
    link.linkStale = m_kept->linkStale;
    link.statusValid = m_kept->statusValid;
    link.runLayout = m_kept->runLayout;
    std::memcpy(link.StatusBuffer(), m_kept->status.data(), kStatusBytes);
    prm.sampleCircle = m_kept->circle;
    prm.circleDisplay = m_kept->display;
    prm.signal = m_kept->signal;
    prm.depthBlock = m_kept->depth;
    std::memcpy(Frames(), m_frames.get(), kAllFrameBytes);
    m_kept.reset();
  }

  // The test code is compiled without optimisation in the ThreadSanitizer
  // build, so these copies stay writes.
  template <typename T>
  static void Again(T& field) {
    T copy = field;
    field = copy;
  }
  // After each work, on the link's thread and unordered with the test's: the
  // junk written again, field by field and for the frames one pixel in every
  // 16 byte by byte (a read after a memmove of a whole buffer went unreported).
  void Rewrite() {
    CLinkState& link = ctx.link;
    Again(link.unitMatched);
    Again(link.unitReady);
    Again(link.statusReadingEnabled);
    Again(link.linkStale);
    Again(link.statusValid);
    Again(link.runLayout);
    for (std::size_t at = 0; at < kStatusBytes; ++at) Again(link.StatusBuffer()[at]);
    Again(prm.sampleCircle);
    Again(prm.circleDisplay);
    Again(prm.signal);
    Again(prm.depthBlock);
    std::uint8_t* frames = Frames();
    for (std::size_t at = 0; at + 4 <= kAllFrameBytes; at += 64)
      for (std::size_t k = 0; k < 4; ++k) Again(frames[at + k]);
  }

  std::optional<SKept> m_kept;
  std::unique_ptr<std::uint8_t[]> m_frames;
};
