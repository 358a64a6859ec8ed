#pragma once
// The image setup dialogs' fixture: the link in service on the simulated unit
// and the view's takeover of the unit's circle and signal records, done as
// the view does it after each status read, so that what the unit announces
// reaches the parameter unit.
#include <array>
#include <cstring>

#include "device/smpl_cir_param.h"
#include "device/status_record.h"
#include "service_fixture.h"

template <class Base>
class ImgSetupMixin : public Base {
 protected:
  using Base::ctx;
  using Base::prm;
  using Base::unit;
  using Base::Tick;

  // One view update: a fresh status record, then the takeover.
  void ViewUpdate() {
    Tick(3);
    if (!ctx.link.HasValidRecord()) return;
    const status_record::SStatus status = status_record::Decode(ctx.link.StatusBuffer());
    if (status.circle.stamp != prm.sampleCircle.stamp) {
      SmplCirParam circle = status.circle;
      circle.reserved = 0;
      if (SmplCirParamIsValid(circle)) prm.sampleCircle = circle;
    }
    if (status.signal.stamp != prm.signal.stamp) prm.signal = status.signal;
  }
  // Puts a circle into the unit and lets the view take it over.
  void UnitCircle(int x, int y, int diameter) {
    const std::uint16_t stamp = static_cast<std::uint16_t>(unit.SampleCircle()[0] + 1);
    unit.SetSampleCircle({stamp, 0, 1, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                          static_cast<std::uint16_t>(diameter)});
    ViewUpdate();
    ASSERT_EQ(prm.sampleCircle.centreX, x);
    ASSERT_EQ(prm.sampleCircle.diameter, diameter);
  }
  // Puts a signal record into the unit (stamp moved on) and lets the view take it over.
  void UnitSignal(std::uint8_t gain, std::uint8_t shading, std::uint8_t amplifier) {
    const std::array<std::uint8_t, 6> now = unit.SignalRecord();
    const std::uint16_t stamp = static_cast<std::uint16_t>(((now[0] << 8) | now[1]) + 1);
    unit.SetSignalRecord({static_cast<std::uint8_t>(stamp >> 8), static_cast<std::uint8_t>(stamp), now[2], gain,
                          shading, amplifier});
    ViewUpdate();
    ASSERT_EQ(prm.signal.bytes[1], gain);
  }
  void RefuseNext(std::uint8_t code, bool byAck) {
    if (byAck) {
      unit.Faults().refuseAckRequest = code;
      unit.Faults().refuseAck.Next(1);
    } else {
      unit.Faults().refuseReplyRequest = code;
      unit.Faults().refuseReply.Next(1);
    }
  }
};

using ImgSetupFixture = ImgSetupMixin<ServiceFixture>;
