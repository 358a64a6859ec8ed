#pragma once
// The view as the service dialogs see it: status receiver, the live picture's
// owners on the link's capture unit, busy flags, its status copy, the messages
// it was asked to show, and a widget that records what is posted to it.
#include <QCoreApplication>
#include <QWidget>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "operate/live_picture_owners.h"
#include "platform/command_ids.h"
#include "platform/posted_command.h"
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
  // As the view hands the picture over, without a square of its own.
  // The capture unit is the link's: reached through its executor, as the view does.
  void TakeLivePicture(const void* owner, PostTarget receiver) override {
    owners.Take(owner, receiver);
    if (receiver != nullptr && link) LinkRun(link->exec, [&] { SendLiveFrames(link->cap, receiver); });
  }
  bool GiveBackLivePicture(const void* owner) override {
    const PostTarget receiver = owners.Receiver();
    if (!owners.GiveBack(owner)) return false;
    if (!link) return true;
    const PostTarget next = owners.Receiver();
    LinkRun(link->exec, [&] {
      if (receiver != nullptr) StopLiveFrames(link->cap, receiver);
      if (next != nullptr) SendLiveFrames(link->cap, next);
    });
    return true;
  }
  bool LiveImageLent() const override { return owners.Lent(); }
  bool RunBusy() const override { return runBusy; }
  bool RecordFileOpen() const override { return recordFileOpen; }
  bool UnitInitialised() const override { return unitInitialised; }
  const status_record::SStatus& StatusCopy() const override { return statusCopy; }
  const SServiceLink* ServiceLink() const override { return link ? &*link : nullptr; }
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text.toStdString()); }
  QWidget* HostWidget() override { return &view; }

  // The view's update: the status update goes to the registered receiver.
  void PostStatusUpdate() {
    if (receiver == nullptr) return;
    auto* target = const_cast<QObject*>(static_cast<const QObject*>(receiver));
    CCommandEvent event(ID_APM_UPD_STATUS);
    QCoreApplication::sendEvent(target, &event);
  }

  PostTarget receiver = nullptr;
  CLivePictureOwners owners;
  std::optional<SServiceLink> link;
  std::vector<std::string> messages;
  bool runBusy = false;
  bool recordFileOpen = false;
  bool unitInitialised = true;
  status_record::SStatus statusCopy;
  CPostRecordingWidget view;
};
