#include "app/main_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/display_modes.h"
#include "platform/karvo_doc.h"
#include "platform/keyboard_back.h"
#include "platform/posted_command.h"
#include "screen/accelerator_table.h"
#include "app/usb_backend.h"
#include "device/elapsed.h"
#include "device/status_record.h"
#include "device/motion_commands.h"
#include "device/sys_usb.h"
#include "device/waiter.h"
#include "platform/libusb_port.h"
#include "platform/single_instance.h"
#include "platform/sleep_watcher.h"
#include "screen/karvo_view.h"

namespace {

bool ShowMessageBox(QWidget* parent, CMainFrame::EMessage kind, const QString& text) {
  if (kind == CMainFrame::EMessage::Ok) {
    QMessageBox::information(parent, QStringLiteral("info"), text);
    return true;
  }
  return QMessageBox::question(parent, QStringLiteral("info"), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

CMainFrame::SDisplay ReadPrimaryDisplay() {
  CMainFrame::SDisplay display;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const qreal ratio = screen->devicePixelRatio();
    display.metrics.pixelWidth = static_cast<int>(std::lround(screen->geometry().width() * ratio));
    display.metrics.pixelHeight = static_cast<int>(std::lround(screen->geometry().height() * ratio));
    display.metrics.dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchX() * ratio));
  }
  display.modes = ReadDisplayModes();
  return display;
}

}  // namespace

struct CMainFrame::SOwned {
  CSteadyClock clock;
  CQtCommandPoster poster;
  CSleepWaiter waiter;
};

CMainFrame::CMainFrame(CKarvoDoc* document, QWidget* parent)
    : CMainFrame(document, SPlatform{}, parent) {}

CMainFrame::CMainFrame(CKarvoDoc* document, const SPlatform& platform, QWidget* parent)
    : CMainFrame(document, platform, std::make_unique<SOwned>(), parent) {}

// The program's own USB, only when the platform brings no port.
static std::unique_ptr<CUsbBackend> MakeBackend(const CMainFrame::SPlatform& platform,
                                                std::string& error) {
  if (platform.port != nullptr) return nullptr;
  return std::make_unique<CUsbBackend>(platform.usb, error);
}

CMainFrame::CMainFrame(CKarvoDoc* document, const SPlatform& platform,
                       std::unique_ptr<SOwned> owned, QWidget* parent)
    : QMainWindow(parent),
      m_owned(std::move(owned)),
      m_backend(MakeBackend(platform, m_backendError)),
      m_port(platform.port != nullptr ? *platform.port : m_backend->Port()),
      m_clock(platform.clock != nullptr ? *platform.clock : m_owned->clock),
      m_poster(platform.poster != nullptr ? *platform.poster : m_owned->poster),
      m_waiter(platform.waiter != nullptr ? *platform.waiter : m_owned->waiter),
      m_powerRoot(platform.powerSupplyRoot),
      m_instanceName(platform.instanceName),
      m_instanceFolder(platform.instanceFolder),
      m_message(platform.message ? platform.message : MessageFunction(&ShowMessageBox)),
      m_readDisplay(platform.display ? platform.display : DisplayFunction(&ReadPrimaryDisplay)),
      m_application(platform.application),
      m_ownTick(platform.ownTick),
      m_ownClock(platform.clock == nullptr),
      m_link(m_port, m_clock, m_poster, m_waiter),
      m_scheduler(m_link),
      m_holder(m_link, m_scheduler),
      m_prm(m_link, m_holder),
      m_msr(m_link, m_holder),
      m_cap(m_link, m_holder),
      m_document(document) {
  setWindowTitle(QStringLiteral("Karvo"));
  m_link.SetMainFrame(CQtCommandPoster::TargetOf(this));
  m_keys = new CAcceleratorFilter(this, CAcceleratorTable::MainFrame(),
                                  [this](CommandId command) { RouteCommand(command); });
  m_tick.setTimerType(Qt::PreciseTimer);
  m_tick.setInterval(kTickMs);
  connect(&m_tick, &QTimer::timeout, this, &CMainFrame::OnTimer);
  m_powerCheck.setInterval(kPowerCheckMs);
  connect(&m_powerCheck, &QTimer::timeout, this, &CMainFrame::CheckPowerStatus);
}

CMainFrame::~CMainFrame() {
  Destroy();
  // The view outlives the frame's members by a moment (Qt deletes children last).
  if (m_view != nullptr) m_view->SetFrame(nullptr);
  if (m_backend) m_backend->SetDeviceEventHandler(nullptr);
}

bool CMainFrame::Create() {
  // One instance per user: a second start wakes the first and fails here.
  if (!m_instanceName.isEmpty()) {
    m_instance = new CSingleInstance(m_instanceName, m_instanceFolder, this);
    const CSingleInstance::EClaim claim = m_instance->Claim();
    if (claim == CSingleInstance::EClaim::WokeOther) m_gaveWay = true;
    if (claim == CSingleInstance::EClaim::OtherNotAnswering || claim == CSingleInstance::EClaim::CannotRun) {
      std::fprintf(stderr, "karvo: %s\n", qPrintable(m_instance->Problem()));
      ShowMessage(EMessage::Ok, m_instance->Problem());
    }
    if (claim != CSingleInstance::EClaim::Claimed) return false;
    connect(m_instance, &CSingleInstance::WakeRequested, this, &CMainFrame::WakeUp);
  }
  if (!m_backendError.empty()) std::fprintf(stderr, "karvo: %s\n", m_backendError.c_str());
  if (m_backend && !m_backend->Ready()) {
    std::fprintf(stderr, "karvo: USB access (libusb) could not be started\n");
    return false;
  }
  m_holderOpen = true;
  if (m_backend) {
    m_backend->SetLinkExecutor(&m_host);
    // The news may come from inside a transfer on the link's thread: the frame takes it on its own.
    m_backend->SetDeviceEventHandler([this](bool arrived) {
      if (QThread::currentThread() == thread())
        OnDeviceEvent(arrived);
      else
        QMetaObject::invokeMethod(this, [this, arrived] { OnDeviceEvent(arrived); }, Qt::QueuedConnection);
    });
  }

  m_sleep = new CSleepWatcher(this);
  connect(m_sleep, &CSleepWatcher::Suspending, this, &CMainFrame::OnSuspend);
  connect(m_sleep, &CSleepWatcher::Resumed, this, &CMainFrame::OnResume);
  m_power = ReadPowerStatus(PowerRoot());
  m_powerCheck.start();

  RunDisplayCheck();
  ComputeWindowRect();
  return true;
}

void CMainFrame::RunDisplayCheck() {
  const SDisplay display = m_readDisplay();
  const std::int32_t dispWid = m_document != nullptr ? m_document->ReadDispWid() : 0;
  m_display = CheckDisplay(display.metrics, display.modes, dispWid);
  m_displayLargeEnough = m_display.largeEnough;
  const QString text = QString::fromStdString(m_display.text);
  if (m_display.verdict == DisplayVerdict::TooSmall) {
    ShowMessage(EMessage::Ok, text);
  } else if (m_display.verdict == DisplayVerdict::RecommendChange) {
    const bool yes = ShowMessage(EMessage::YesNo, text);
    // Not stored: the question comes again at the next start, nothing else changes.
    if (m_document != nullptr) (void)m_document->WriteDispWid(DispWidAfterAnswer(yes, m_display.logical));
  }
}

void CMainFrame::ComputeWindowRect() {
  QRect area;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
    if (area.isEmpty()) area = screen->geometry();
  }
  m_windowRect = area.adjusted(2, 2, -2, -2);
}

void CMainFrame::SetView(CKarvoView* view) {
  m_view = view;
  setCentralWidget(view);
  if (view != nullptr) view->SetFrame(this);
}

CKarvoView* CMainFrame::View() const { return m_view; }

PostTarget CMainFrame::ViewTarget() const {
  return m_view != nullptr ? CQtCommandPoster::TargetOf(m_view.data()) : nullptr;
}

bool CMainFrame::ShowMessage(EMessage kind, const QString& text) { return m_message(this, kind, text); }

bool CMainFrame::RouteCommand(CommandId command) {
  if (m_view != nullptr && m_view->OnCommand(command)) return true;
  if (OnCommand(command)) return true;
  return m_application && m_application(command);
}

bool CMainFrame::OnCommand(CommandId command) {
  switch (command) {
    case ID_APM_APP_STARTUP:
      OnAppStartup();
      return true;
    case ID_APM_UPD_USBDEVICE:
      OnDeviceUpdate();
      return true;
    case ID_APM_FIN_INIT_UNIT:
      OnFinInitUnit();
      return true;
    case ID_APM_TOGGLE_CAPTION:
      ToggleCaption();
      return true;
    default:
      return false;
  }
}

void CMainFrame::OnAppStartup() {
  m_scheduler.BindUnits(m_prm, m_msr, m_cap);

  CKarvoView* view = m_view;
  if (view != nullptr) {
    m_cap.SetNotifyWindow(ViewTarget());
    m_msr.SetRunRoutine(&CKarvoView::RunStepRoutine, view);
    view->ArrangeControls();
  }

  const std::uint64_t now = m_clock.NowMs();
  m_viewStamp = m_uiEventStamp = m_batteryStamp = now;
  if (m_ownTick) {
    // On the program's own clock the link steps on its own thread from here on and the
    // UI's tick only refreshes; a caller's clock (tests) keeps the steps in the ticks.
    if (m_ownClock) StartLinkThread(std::chrono::milliseconds(kTickMs));
    m_tick.start();
  }

  HideCaption();
  showNormal();
  if (!m_windowRect.isEmpty()) setGeometry(m_windowRect);

  OnDeviceUpdate();
  if (view != nullptr) m_poster.Post(ViewTarget(), ID_APM_INI_WNDLOC);
}

void CMainFrame::OnTimer() {
  if (m_host.Running()) {
    TakePublishedLink();
  } else if (!m_timerBusy) {
    m_timerBusy = true;
    m_scheduler.Step();
    m_timerBusy = false;
  }
  CompleteUnitInitialisationWhenDue();
  const std::uint64_t now = m_clock.NowMs();
  const PostTarget view = ViewTarget();
  if (now - m_viewStamp >= kViewUpdateMs) {
    m_viewStamp = now;
    m_poster.Post(view, ID_APM_UPD_VIEW);
  }
  if (now - m_uiEventStamp >= kUiEventMs) {
    m_uiEventStamp = now;
    m_poster.Post(view, ID_APM_UI_EVENT);
  }
  if (now - m_batteryStamp >= kBatteryMs) {
    m_batteryStamp = now;
    m_poster.Post(view, ID_APM_UPD_BATT_STATUS);
  }
}

void CMainFrame::StartLinkThread(std::chrono::milliseconds tick, std::function<void()> beforeStep) {
  m_beforeLinkStep = std::move(beforeStep);
  // The screen's copy is current before the first step on the thread.
  PublishLink();
  TakePublishedLink();
  m_host.Start(tick);
}

void CMainFrame::LinkStep() {
  if (m_beforeLinkStep) m_beforeLinkStep();
  m_scheduler.Step();
  PublishLink();
}

void CMainFrame::PublishLink() {
  std::lock_guard<std::mutex> lock(m_publishLock);
  m_published.CopyForScreens(m_link.link);
  m_publishedMode = m_scheduler.Mode();
}

void CMainFrame::TakePublishedLink() {
  std::lock_guard<std::mutex> lock(m_publishLock);
  m_linkCopy.CopyForScreens(m_published);
  m_modeCopy = m_publishedMode;
}

const CLinkState& CMainFrame::LinkView() const { return m_host.Running() ? m_linkCopy : m_link.link; }

ELinkMode CMainFrame::ModeView() const { return m_host.Running() ? m_modeCopy : m_scheduler.Mode(); }

void CMainFrame::OnDeviceUpdate() {
  if (!m_holderOpen) return;
  bool opened = false;
  (void)LinkRun(&m_host, [&] {
    opened = m_holder.DeviceUpdate();
    PublishLink();
  });
  TakePublishedLink();
  if (opened) m_permissionReported = false;
  ReportPermissionProblem();
}

void CMainFrame::ReportPermissionProblem() {
  if (m_backend == nullptr || !m_backend->PermissionProblem() || m_permissionReported) return;
  m_permissionReported = true;  // once per plug-in, not on every retry
  ShowMessage(EMessage::Ok, QString::fromStdString(UsbPermissionMessage()));
}

void CMainFrame::OnFinInitUnit() {
  // The command is posted inside the step that enters Polling mode, so the mode
  // is normally there. Waiting here could not change it (the steps run on this
  // thread); the tick checks again instead.
  m_finInitPending = true;
  m_finInitSince = m_clock.NowMs();
  CompleteUnitInitialisationWhenDue();
}

void CMainFrame::CompleteUnitInitialisationWhenDue() {
  if (!m_finInitPending) return;
  if (ModeView() != ELinkMode::Polling &&
      ElapsedMs(m_clock.NowMs(), m_finInitSince) < kInitWaitMs) {
    return;
  }
  m_finInitPending = false;
  TakeUnitIntoService();
}

void CMainFrame::TakeUnitIntoService() {
  CKarvoView* view = m_view;
  if (view == nullptr) return;
  bool inService = false;
  (void)LinkRun(&m_host, [&] {
    const CLinkState& link = m_link.link;
    inService = m_scheduler.Mode() == ELinkMode::Polling && link.unitMatched && link.unitReady &&
                m_holder.HasValidHandle();
    PublishLink();
  });
  TakePublishedLink();
  if (!inService) {
    // Gone or initialising again since the notice: the view shows the link as it is and
    // waits for the next notice; marked initialised, it would never hear of the loss.
    view->RefreshStatusDisplay();
    view->RefreshControls();
    view->update();
    return;
  }
  view->SetUnitInitialised(true);
  view->RefreshStatusDisplay();
  const bool held = view->HoldsLiveImage();
  const PostTarget target = ViewTarget();
  (void)LinkRun(&m_host, [&] {
    // The view's block, which a run writes on this side.
    m_prm.measurementParams = view->MeasurementParams();
    // Sent again, and checked, at every setup and every run's start.
    (void)m_prm.SendMeasurementParams();
    if (!held) {
      m_cap.SetNotifyWindow(target);
      if (!m_cap.IsLive()) m_cap.SetLiveGeometryDefaults();
      m_cap.StartLiveCapture();
    }
  });
  view->RefreshControls();
  view->update();
}

void CMainFrame::OnDeviceEvent(bool arrived) {
  if (!m_holderOpen) return;
  if (!arrived) return OnUnitRemoved();
  bool answers = false;
  bool leftSilently = false;
  (void)LinkRun(&m_host, [&] {
    answers = m_holder.OpenUnitAnswers();
    leftSilently = !answers && m_holder.HasValidHandle() && m_link.link.unitMatched;
  });
  // Ignored rather than ending a run: the unit in service is the one the run uses, and
  // reopening it would only initialise it again under the run.
  if (answers) return;
  m_permissionReported = false;
  // Open but silent: it left without a removal seen. Lost first (a run ends fully), then reopened.
  if (leftSilently) return OnUnitRemoved();
  (void)LinkRun(&m_host, [&] {
    m_holder.OnDeviceArrival();
    PublishLink();
  });
  TakePublishedLink();
}

void CMainFrame::OnUnitRemoved() {
  // The last record the unit sent tells whether it was left driving the winch: the stop goes
  // first when it is back, as nothing can reach it now.
  (void)LinkRun(&m_host, [&] {
    const std::uint8_t* last = m_link.link.StatusBuffer();
    if (m_link.link.unitReady && status_record::IsValid(last) && status_record::DriveValue(last) != 0)
      m_prm.OweStop(motion_commands::StopWinch());
    m_holder.OnInterfaceRemoved();
    PublishLink();
  });
  TakePublishedLink();
  CKarvoView* view = m_view;
  if (view != nullptr && view->UnitInitialised()) {
    view->OnUnitGone();
    view->update();
  }
}

void CMainFrame::OnSuspend() {
  CKarvoView* view = m_view;
  if (view == nullptr || !view->UnitInitialised()) return;
  const SMotionCommand stop = motion_commands::StopMotor();
  // The delay lock is held until the stop is done: it must reach the unit before
  // the machine sleeps, also from the middle of a run. The wait (up to 200 ms)
  // runs on the link's side; the screen goes on.
  // Undelivered, it is owed: the first command once the unit is back in Polling mode,
  // and the run's forced end below sends its winch stop again and reports it.
  CUnitUsbPrm* prm = &m_prm;
  CMainFrame* self = this;
  const bool release = m_sleep != nullptr && m_host.OwnThread();
  if (release) m_sleep->DeferRelease();
  const CLinkTask stopTask([prm, self, stop, release] {
    if (!prm->SendStopAndWait(stop, kSuspendStopLimitMs)) prm->OweStop(stop);
    if (release) QMetaObject::invokeMethod(self, [self] { self->m_sleep->ReleaseDelayLock(); }, Qt::QueuedConnection);
  });
  if (!m_host.Post(stopTask)) (void)LinkRun(&m_host, [&] { stopTask(); });
  view->OnUnitGone();
}

void CMainFrame::OnResume() {
  if (!m_holderOpen) return;
  OnDeviceUpdate();
}

const std::string& CMainFrame::PowerRoot() const {
  if (m_backend != nullptr && !m_backend->SimPowerRoot().empty()) return m_backend->SimPowerRoot();
  return m_powerRoot;
}

void CMainFrame::CheckPowerStatus() {
  const PowerStatus now = ReadPowerStatus(PowerRoot());
  if (now == m_power) return;
  m_power = now;
  m_poster.Post(ViewTarget(), ID_APM_UPD_BATT_STATUS);
}

void CMainFrame::HideCaption() {
  const bool visible = isVisible();
  setWindowFlag(Qt::FramelessWindowHint, true);
  setMenuBar(nullptr);
  m_captionHidden = true;
  if (visible) show();
}

void CMainFrame::ToggleCaption() {
  if (m_captionHidden) {
    setWindowFlag(Qt::FramelessWindowHint, false);
    m_captionHidden = false;
    showNormal();
  } else {
    HideCaption();
    showMaximized();
  }
  // Changing the caption hides the window and shows it again; without a window manager
  // nobody activates it: the keys would go nowhere until a click.
  GiveKeyboardBack(this);
}

void CMainFrame::WakeUp() {
  if (isMinimized())
    showNormal();
  else
    raise();
  activateWindow();
  emit Woken();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The window system's close (Alt+F4, a close box) does nothing while the caption is hidden;
  // the program's own exit command still closes.
  if (m_captionHidden && event->spontaneous()) {
    event->ignore();
    return;
  }
  Destroy();
  QMainWindow::closeEvent(event);
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && m_view != nullptr)
    m_view->SetFrameActive(isActiveWindow());
}

void CMainFrame::Destroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  // However the program ends, the winch is not left driving and a run gets its full stop.
  if (m_view != nullptr) m_view->PrepareForExit();
  m_tick.stop();
  // What is still queued for the link runs before its thread ends; the close below runs here.
  m_host.Stop();
  m_powerCheck.stop();
  m_finInitPending = false;
  m_holder.CloseUnit();
  m_holderOpen = false;
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == CCommandEvent::EventType()) {
    RouteCommand(static_cast<CCommandEvent*>(event)->Command());
    return true;
  }
  return QMainWindow::event(event);
}
