#pragma once
// The device link in service on the simulated unit, with what the service
// dialogs' tests look at: the commands the unit received and the view's
// status updates, which arrive about every 125 ms.
#include <cstdint>
#include <vector>

#include "device/link_fixture.h"

class ServiceFixture : public LinkFixture {
 protected:
  void SetUp() override {
    BringIntoService();
    unit.Winch().SetRampRpmPerMs(0);  // speeds change at once unless a test says otherwise
    Tick(4);                          // a first status record
    unit.ClearHistory();
  }

  // Data blocks of the commands with `code` the unit took since the last clear, oldest first.
  std::vector<CSimCommand> Received(std::uint8_t code) const {
    std::vector<CSimCommand> found;
    for (std::size_t i = 0; i < unit.HistoryCount(); ++i)
      if (unit.History(i).code == code && unit.History(i).hasData) found.push_back(unit.History(i));
    return found;
  }
  // Every command with data, in order (motion, depth, encoder writes).
  std::vector<CSimCommand> ReceivedWithData() const {
    std::vector<CSimCommand> found;
    for (std::size_t i = 0; i < unit.HistoryCount(); ++i)
      if (unit.History(i).hasData) found.push_back(unit.History(i));
    return found;
  }
  static std::int32_t Be32(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | p[3]);
  }
  static std::uint16_t Be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
  }
};
