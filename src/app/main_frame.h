#pragma once
// The application's only top-level window and the owner of the device link.
// Its 16 ms tick runs one scheduler step and posts the periodic refresh
// commands to the view; it turns device, power and suspend news into
// actions, runs the start-up (ID_APM_APP_STARTUP) and end-of-initialisation
// (ID_APM_FIN_INIT_UNIT) handlers, keeps one instance per user and checks the
// display at creation. Posted commands arrive here and are routed: the view
// first, then the frame, then the application.
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/display_check.h"
#include "app/usb_choice.h"
#include "device/link_context.h"
#include "device/link_host.h"
#include "device/sys_usb.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_msr.h"
#include "device/unit_usb_prm.h"
#include "device/usb_polling_proc.h"
#include "platform/command_ids.h"
#include "platform/power_status.h"
#include "screen/view_frame.h"
#include "widgets/font_store.h"
#include "widgets/regular_pen_store.h"
#include "widgets/solid_brush_store.h"

class CKarvoDoc;
class CKarvoView;
class CAcceleratorFilter;
class CUsbBackend;
class CSingleInstance;
class CSleepWatcher;
class IWaiter;

class CMainFrame : public QMainWindow, public IViewFrame {
  Q_OBJECT

 public:
  static constexpr int kTickMs = 16;
  static constexpr std::uint64_t kViewUpdateMs = 125;
  static constexpr std::uint64_t kSuspendStopLimitMs = 200;
  static constexpr std::uint64_t kUiEventMs = 50;
  static constexpr std::uint64_t kBatteryMs = 60000;
  static constexpr std::uint64_t kInitWaitMs = 500;
  static constexpr int kPowerCheckMs = 2000;

  enum class EMessage { Ok, YesNo };
  // Shows a message box with the caption "info"; true for Yes (or OK).
  using MessageFunction = std::function<bool(QWidget* parent, EMessage kind, const QString& text)>;
  // Handles a command neither the view nor the frame took; true when handled.
  using CommandHandler = std::function<bool(CommandId command)>;
  // The primary display as the display check sees it: its size and scale, and
  // the modes it offers in its own order (empty: only the mode in use is known).
  struct SDisplay {
    DisplayMetrics metrics;
    std::vector<DisplayMode> modes;
  };
  using DisplayFunction = std::function<SDisplay()>;

  // What the frame runs on and the choices main() made; unset members get the
  // program's own (libusb or the simulated unit, steady clock, posted Qt
  // events, sleeping waits, message boxes).
  struct SPlatform {
    IUsbPort* port = nullptr;
    IClock* clock = nullptr;
    ICommandPoster* poster = nullptr;
    IWaiter* waiter = nullptr;
    std::string powerSupplyRoot = "/sys/class/power_supply";
    SUsbChoice usb;            // which USB, when no port is given
    QString instanceName;      // empty: no single-instance rule, as in tests
    QString instanceFolder;    // where its lock and socket live; empty: the user's runtime or data folder
    MessageFunction message;   // empty: message boxes
    DisplayFunction display;   // empty: the primary screen, its modes from the X server (RandR)
    CommandHandler application;  // the end of the command routing
    // False: the frame's own 16 ms timer never starts and the caller runs OnTimer (tests on a
    // fake clock, where a real timer firing inside a dialog's event loop would add steps).
    // With the program's own clock the link steps on a thread of its own; with a
    // given clock inside OnTimer, unless StartLinkThread is called.
    bool ownTick = true;
  };

  explicit CMainFrame(CKarvoDoc* document, QWidget* parent = nullptr);
  CMainFrame(CKarvoDoc* document, const SPlatform& platform, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // The creation hook (single instance, device holder, display check); false ends the application.
  bool Create();
  // Takes the view as the frame's only client window.
  void SetView(CKarvoView* view);
  CKarvoView* View() const;
  CKarvoDoc* Document() const { return m_document; }

  // Routes one command: view, frame, application. True when someone handled it.
  bool RouteCommand(CommandId command) override;

  // One 16 ms tick on the UI thread: the scheduler step when the link has no
  // thread of its own (else the link's newest state is taken over), then the
  // refresh commands due by their stamps.
  void OnTimer();
  // Device update (ID_APM_UPD_USBDEVICE, and directly at start-up).
  void OnDeviceUpdate();
  // End of the unit's initialisation (ID_APM_FIN_INIT_UNIT). The view takes
  // the unit into service once the scheduler is in Polling mode, at the latest
  // 500 ms after the command; until then each tick checks again.
  void OnFinInitUnit();
  bool UnitInitialisationPending() const { return m_finInitPending; }
  // Arrival (true) or removal (false) of the unit, from the USB layer. The
  // arrival of a unit while the one open still answers is ignored.
  void OnDeviceEvent(bool arrived);
  // The machine is about to sleep. A motor stop that does not reach the unit
  // in time goes out first once the unit is back in Polling mode.
  void OnSuspend();
  // Awake again: the unit, if it is still there, is opened and initialised
  // again, so the screen does not stay in its disconnected state.
  void OnResume();
  // Reads the power state; posts ID_APM_UPD_BATT_STATUS to the view when it changed.
  void CheckPowerStatus();
  // The caption toggle (ID_APM_TOGGLE_CAPTION, posted to the frame).
  void ToggleCaption();

  bool CaptionHidden() const { return m_captionHidden; }
  bool DisplayLargeEnough() const override { return m_displayLargeEnough; }
  const QRect& WindowRect() const override { return m_windowRect; }
  bool TickRunning() const { return m_tick.isActive(); }
  const DisplayCheckResult& DisplayCheck() const { return m_display; }
  // Create() failed because another instance runs and was woken: end without a word.
  bool GaveWayToRunningInstance() const { return m_gaveWay; }

  // The device link, for the view and the dialogs.
  CLinkContext& Link() override { return m_link; }
  CUsbPollingProc& Scheduler() override { return m_scheduler; }
  CUnitUsbPrm& ParameterUnit() override { return m_prm; }
  CUnitUsbMsr& MeasurementUnit() override { return m_msr; }
  CUnitUsbCap& CaptureUnit() override { return m_cap; }
  ILinkExecutor& Executor() override { return m_host; }
  const CLinkState& LinkView() const override;
  ELinkMode ModeView() const override;
  // The link's own thread: started with the frame's own tick at start-up, or here.
  CLinkHost& Host() { return m_host; }
  // `beforeStep` runs on the link's thread before each step (tests move their fake clock there).
  void StartLinkThread(std::chrono::milliseconds tick, std::function<void()> beforeStep = {});
  // The device holder between Create() and the close; nullptr outside.
  CSysUSB* DeviceHolder() { return m_holderOpen ? &m_holder : nullptr; }
  CUsbBackend* Backend() const { return m_backend.get(); }
  // Where the power state is read (the view's battery gauge reads it too); a
  // simulated PC power fault points it at the simulated supply while it is on.
  const std::string& PowerRoot() const override;

 signals:
  // The first start was woken by a second one (after it came to the front).
  void Woken();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The frame's own commands; false when the frame does not handle it.
  virtual bool OnCommand(CommandId command);
  void OnAppStartup();

 private:
  struct SOwned;  // the program's own clock, poster and waiter
  CMainFrame(CKarvoDoc* document, const SPlatform& platform, std::unique_ptr<SOwned> owned,
             QWidget* parent);
  void RunDisplayCheck();
  void ComputeWindowRect();
  void HideCaption();
  void ReportPermissionProblem();
  bool ShowMessage(EMessage kind, const QString& text);
  void CompleteUnitInitialisationWhenDue();
  void TakeUnitIntoService();
  // On the link's side: one step, then what the screen may read of it.
  void LinkStep();
  void PublishLink();
  // On the UI thread: the newest published state becomes the screen's copy.
  void TakePublishedLink();
  void OnUnitRemoved();
  void Destroy();
  void WakeUp();
  PostTarget ViewTarget() const;

  // Construction order matters: the link needs its platform, the units need the link.
  std::unique_ptr<SOwned> m_owned;
  std::string m_backendError;  // before the backend, which fills it
  std::unique_ptr<CUsbBackend> m_backend;
  IUsbPort& m_port;
  IClock& m_clock;
  ICommandPoster& m_poster;
  IWaiter& m_waiter;
  std::string m_powerRoot;
  QString m_instanceName;
  QString m_instanceFolder;
  MessageFunction m_message;
  DisplayFunction m_readDisplay;
  CommandHandler m_application;
  bool m_ownTick = true;
  bool m_ownClock = true;
  std::function<void()> m_beforeLinkStep;
  CLinkContext m_link;
  CUsbPollingProc m_scheduler;
  CSysUSB m_holder;
  bool m_holderOpen = false;
  CUnitUsbPrm m_prm;
  CUnitUsbMsr m_msr;
  CUnitUsbCap m_cap;
  CLinkHost m_host{[this] { LinkStep(); }};
  // The link's state as last published by its thread, and the screen's copy of it.
  mutable std::mutex m_publishLock;
  CLinkState m_published;
  ELinkMode m_publishedMode = ELinkMode::Idle;
  CLinkState m_linkCopy;
  ELinkMode m_modeCopy = ELinkMode::Idle;
  // Held only to keep the shared drawing caches alive as long as the frame.
  CFontStore m_fonts;
  CRegularPenStore m_pens;
  CSolidBrushStore m_brushes;

  CKarvoDoc* m_document;
  QPointer<CKarvoView> m_view;
  CAcceleratorFilter* m_keys = nullptr;
  CSingleInstance* m_instance = nullptr;
  bool m_gaveWay = false;
  CSleepWatcher* m_sleep = nullptr;

  QTimer m_tick;
  bool m_timerBusy = false;
  std::uint64_t m_viewStamp = 0;
  std::uint64_t m_uiEventStamp = 0;
  std::uint64_t m_batteryStamp = 0;
  QTimer m_powerCheck;
  PowerStatus m_power;

  QRect m_windowRect;
  DisplayCheckResult m_display;
  bool m_displayLargeEnough = false;
  bool m_captionHidden = false;
  bool m_permissionReported = false;
  bool m_finInitPending = false;
  std::uint64_t m_finInitSince = 0;
  bool m_destroyed = false;
};
