#include "platform/term_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  // A full pipe loses only a repeat of a signal already waiting.
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool CTermSignal::InstallHandlers() {
  // Decided once: a failed install stays failed, so every caller hears of it.
  static const bool installed = [] {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      g_pipe[0] = g_pipe[1] = -1;
      return false;
    }
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0) return true;
    // Half a handler would swallow the signal with nobody reading the pipe: both end the program again.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    return false;
  }();
  return installed;
}

CTermSignal::CTermSignal(QObject* parent) : QObject(parent) {
  if (!InstallHandlers()) return;
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &CTermSignal::OnReadable);
}

CTermSignal::~CTermSignal() = default;

void CTermSignal::OnReadable() {
  unsigned char bytes[16];
  ssize_t n;
  while ((n = read(g_pipe[0], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < n; ++i) emit Received(bytes[i]);
}
