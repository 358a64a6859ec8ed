#pragma once
// The dialogs against a link that lives on a thread of its own: the view's
// fake host hands out a link whose executor runs each piece of work on that
// thread and then takes a link step there. The step writes everything a
// dialog may read on the link (the link state, the parameter unit's records,
// the newest frame) besides a scheduler tick, as the real link may at any
// step: a dialog that reads any of it outside the executor races with it.
// The test's own looks at the unit go through the executor too.
#include <cstddef>
#include <optional>

#include "device/unit_usb_cap.h"
#include "dialog_fixture.h"
#include "imgsetup_fixture.h"
#include "threaded_link_executor.h"

class DialogLinkFixture : public ImgSetupMixin<DialogFixture> {
 public:
  void SetUp() override {
    ImgSetupMixin<DialogFixture>::SetUp();
    exec.emplace([this] { LinkStep(); });
    host.link.emplace(ThreadedLink());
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
  // The test code is compiled without optimisation in the ThreadSanitizer
  // build, so these copies stay writes.
  template <typename T>
  static void Rewrite(T& field) {
    T copy = field;
    field = copy;
  }

  void LinkStep() {
    Tick();
    CLinkState& link = ctx.link;
    Rewrite(link.unitMatched);
    Rewrite(link.unitReady);
    Rewrite(link.statusReadingEnabled);
    Rewrite(link.linkStale);
    Rewrite(link.statusValid);
    Rewrite(link.runLayout);
    for (std::size_t at = 0; at < 108; ++at) Rewrite(link.StatusBuffer()[at]);  // record and extension
    Rewrite(prm.sampleCircle);
    Rewrite(prm.circleDisplay);
    Rewrite(prm.signal);
    Rewrite(prm.depthBlock);
    // The capture unit's own buffers (the newest frame is one of them, which
    // one moves on with each frame), written again as the next frames will.
    // One pixel in every 16, byte by byte: a read after a memmove of the
    // whole buffer went unreported here, plain writes are seen either way.
    for (int i = 0; i < static_cast<int>(CUnitUsbCap::kBufferCount); ++i) {
      if (const std::uint8_t* frame = cap.Buffer(i)) {
        auto* bytes = const_cast<std::uint8_t*>(frame);
        for (std::size_t at = 0; at + 4 <= CUnitUsbCap::kFrameBytes; at += 64)
          for (std::size_t k = 0; k < 4; ++k) Rewrite(bytes[at + k]);
      }
    }
  }
};
