// The developer's fault panel and keys: a row switches its fault on the
// running simulated unit with the value written beside it, a bad value is
// named and switches nothing, and faults switched elsewhere show in the panel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <vector>

#include "app/sim_fault_keys.h"
#include "app/sim_fault_panel.h"
#include "sim/sim_fault_switch.h"
#include "sim/sim_usb_port.h"

namespace {

// Each member is built from the one declared before it, so their order must stay: clock, unit,
// port, fault switch, panel.
class SimFaultPanelTest : public ::testing::Test {
 protected:
  CFakeClock clock{1000};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  SSimPcPower power;
  CSimFaultSwitch faults{port, power};
  CSimFaultPanel panel{faults};
};

TEST_F(SimFaultPanelTest, ARowSwitchesItsFaultWithTheValueBesideIt) {
  // The value is set before the click, because switching the fault on reads the value written
  // beside it.
  panel.ValueEdit(ESimFault::Refuse)->setText(QStringLiteral("0x89"));
  panel.CheckBox(ESimFault::Refuse)->click();
  EXPECT_TRUE(faults.IsOn(ESimFault::Refuse));
  EXPECT_TRUE(unit.Faults().refuseAck.Armed());
  // The hex text reaches the unit as the number 0x89.
  EXPECT_EQ(unit.Faults().refuseAckRequest, 0x89);
  EXPECT_TRUE(panel.Message().isEmpty());

  // The chosen value picks which endpoint's timeout is armed: 81 arms in81 and leaves in86 alone.
  panel.ValueChoice(ESimFault::Timeout)->setCurrentText(QStringLiteral("81"));
  panel.CheckBox(ESimFault::Timeout)->click();
  EXPECT_TRUE(unit.Faults().in81.timeout.Armed());
  EXPECT_FALSE(unit.Faults().in86.timeout.Armed());

  panel.CheckBox(ESimFault::MainsOff)->click();
  EXPECT_TRUE(power.mainsOff);

  // A second click switches Refuse off but leaves the Timeout fault armed, so rows act
  // independently.
  panel.CheckBox(ESimFault::Refuse)->click();
  EXPECT_FALSE(faults.IsOn(ESimFault::Refuse));
  EXPECT_FALSE(unit.Faults().refuseAck.Armed());
  EXPECT_TRUE(unit.Faults().in81.timeout.Armed());
}

TEST_F(SimFaultPanelTest, ABadValueIsNamedAndSwitchesNothing) {
  struct SCase {
    ESimFault fault;
    const char* value;
  };
  // The value 0x1FF does not fit in a byte, zero is refused for FastLines, and "alarm" is not a
  // number.
  for (const SCase& c : {SCase{ESimFault::Refuse, "0x1FF"}, SCase{ESimFault::FastLines, "0"},
                         SCase{ESimFault::WinchAlarm, "alarm"}}) {
    SCOPED_TRACE(c.value);
    panel.ValueEdit(c.fault)->setText(QString::fromLatin1(c.value));
    panel.CheckBox(c.fault)->click();
    EXPECT_FALSE(faults.IsOn(c.fault));
    // The click is undone on the box, so the panel never shows a fault that is not on.
    EXPECT_FALSE(panel.CheckBox(c.fault)->isChecked());
    // The message quotes the rejected text exactly, so the user can see which value was wrong.
    EXPECT_TRUE(panel.Message().contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.value))))
        << panel.Message().toStdString();
  }
  EXPECT_FALSE(unit.Faults().refuseAck.Armed());
  EXPECT_EQ(unit.Faults().lineFlood, 0);
  EXPECT_EQ(unit.Faults().winchAlarm, 0);
}

TEST_F(SimFaultPanelTest, FaultsSwitchedElsewhereShowInThePanel) {
  std::vector<bool> hotplug;
  // Records every plug change, so the test can see that the unplug and the replug each reported
  // once.
  port.SetHotplugHandler([&](bool arrived) { hotplug.push_back(arrived); });
  QWidget window;
  CSimFaultKeys keys(&window, faults);
  keys.ToggleUnplug();
  EXPECT_FALSE(port.Plugged());
  faults.Set(DefaultSimFaultSetting(ESimFault::CorruptStatus), true);
  // Faults switched through the keys or the switch do not reach the boxes until Refresh is called.
  panel.Refresh();
  EXPECT_TRUE(panel.CheckBox(ESimFault::Unplug)->isChecked());
  EXPECT_TRUE(panel.CheckBox(ESimFault::CorruptStatus)->isChecked());
  // Unchecking the box plugs the unit back in.
  panel.CheckBox(ESimFault::Unplug)->click();
  EXPECT_TRUE(port.Plugged());
  // false for the unplug made by the key, true for the replug made by unchecking the box.
  EXPECT_EQ(hotplug, (std::vector<bool>{false, true}));

  // The first toggle shows the panel, and that panel already reflects the fault switched earlier;
  // the second toggle hides it again.
  keys.TogglePanel();
  ASSERT_NE(keys.Panel(), nullptr);
  EXPECT_TRUE(keys.Panel()->isVisible());
  EXPECT_TRUE(keys.Panel()->CheckBox(ESimFault::CorruptStatus)->isChecked());
  keys.TogglePanel();
  QCoreApplication::processEvents();
}

TEST_F(SimFaultPanelTest, TheKeysWorkOnTheWindow) {
  QWidget window;
  CSimFaultKeys keys(&window, faults);
  window.show();
  window.activateWindow();
  // Shortcuts only fire in the active window, so the test waits for activation before sending
  // keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keySequence(&window, CSimFaultKeys::UnplugKey());
  EXPECT_FALSE(port.Plugged());
  // The same key toggles, so pressing it a second time plugs the unit back in.
  QTest::keySequence(&window, CSimFaultKeys::UnplugKey());
  EXPECT_TRUE(port.Plugged());
  QTest::keySequence(&window, CSimFaultKeys::PanelKey());
  ASSERT_NE(keys.Panel(), nullptr);
  EXPECT_TRUE(keys.Panel()->isVisible());
}

}  // namespace
