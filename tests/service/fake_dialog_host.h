#pragma once
// The view as the service dialogs see it: status receiver, live image, busy
// flags, its status copy, and a widget that records what is posted to it.
#include <QCoreApplication>
#include <QWidget>
#include <cstring>
#include <vector>

#include "platform/command_ids.h"
#include "app/posted_command.h"
#include "screen/view_dialog_host.h"

class CPostRecordingWidget final : public QWidget {
 public:
  std::vector<std::uint32_t> commands;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == CCommandEvent::EventType()) {
      commands.push_back(static_cast<CCommandEvent*>(event)->Command());
      return true;
    }
    return QWidget::event(event);
  }
};

class CFakeDialogHost final : public IViewDialogHost {
 public:
  void SetStatusReceiver(PostTarget window) override { receiver = window; }
  PostTarget StatusReceiver() const override { return receiver; }
  void LendLiveImage() override { lent = true; }
  void TakeBackLiveImage() override { lent = false; }
  bool LiveImageLent() const override { return lent; }
  bool RunBusy() const override { return runBusy; }
  bool RecordFileOpen() const override { return recordFileOpen; }
  bool UnitInitialised() const override { return unitInitialised; }
  const status_record::SStatus& StatusCopy() const override { return statusCopy; }
  CMainFrame* Frame() const override { return nullptr; }
  QWidget* HostWidget() override { return &view; }

  // The view's update: the status update goes to the registered receiver.
  void PostStatusUpdate() {
    if (receiver == nullptr) return;
    auto* target = const_cast<QObject*>(static_cast<const QObject*>(receiver));
    CCommandEvent event(ID_APM_UPD_STATUS);
    QCoreApplication::sendEvent(target, &event);
  }

  PostTarget receiver = nullptr;
  bool lent = false;
  bool runBusy = false;
  bool recordFileOpen = false;
  bool unitInitialised = true;
  status_record::SStatus statusCopy;
  CPostRecordingWidget view;
};
