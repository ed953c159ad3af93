// The opener runs without a shell; its error output comes back through a pipe that never
// blocks, and the process is always reaped, so no zombie is left behind.
#include "reports/run/opener.h"

#include "core/messages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The tail of the error output that is kept for the message.
constexpr qsizetype kErrorTail = 2000;
constexpr int kPollMs = 100;

// A started opener: its process and the read end of its error output.
struct TStarted {
  pid_t Pid = 0;
  int ErrFd = -1;
  QByteArray Err;

  ~TStarted() {
    if (ErrFd >= 0) ::close(ErrFd);
  }

  void ReadError() {
    char buf[4096];
    while (ErrFd >= 0) {
      const ssize_t n = ::read(ErrFd, buf, sizeof buf);
      if (n > 0) {
        Err.append(buf, n);
        if (Err.size() > kErrorTail) Err = Err.right(kErrorTail);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        // End of the output (the opener and whatever it started closed it), or nothing yet.
        if (n == 0) {
          ::close(ErrFd);
          ErrFd = -1;
        }
        break;
      }
    }
  }

  // Takes in what the opener wrote and whether it has ended; true with `end` filled when so.
  bool Ended(orvReps_KeyProcs::TOpenerEnd& end) {
    ReadError();
    int status = 0;
    const pid_t r = ::waitpid(Pid, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return false;
    if (r == Pid && WIFEXITED(status)) end.ExitCode = WEXITSTATUS(status);
    if (r == Pid && WIFSIGNALED(status)) end.Signal = WTERMSIG(status);
    // A viewer the opener started may keep the pipe open: what is there now is all we take.
    end.ErrorOutput = QString::fromLocal8Bit(Err).trimmed();
    return true;
  }
};

// Starts the opener with its error output on a pipe; the system's error code when it cannot.
int Start(const QString& opener, const QString& file, TStarted& started) {
  const QByteArray prog = opener.toLocal8Bit();
  const QByteArray name = file.toLocal8Bit();
  char* argv[] = {const_cast<char*>(prog.constData()), const_cast<char*>(name.constData()),
                  nullptr};
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  const int error = posix_spawnp(&started.Pid, prog.constData(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (error != 0) {
    ::close(fds[0]);
    return error;
  }
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  started.ErrFd = fds[0];
  return 0;
}

}  // namespace

namespace orvReps_KeyProcs {

TOpenerEnd RunOpener(const QString& opener, const QString& file) {
  TOpenerEnd end;
  TStarted started;
  end.StartError = Start(opener, file, started);
  if (end.StartError != 0) return end;
  while (!started.Ended(end)) {
    pollfd p{started.ErrFd, POLLIN, 0};
    ::poll(&p, started.ErrFd >= 0 ? 1 : 0, kPollMs);
  }
  return end;
}

int OpenWithoutWaiting(const QString& opener, const QString& file) {
  if (QCoreApplication::instance() == nullptr) {
    const TOpenerEnd end = RunOpener(opener, file);
    if (!end.Opened()) orvmsg::ShowWarning(OpenerFailureText(opener, file, end));
    return end.StartError;
  }
  auto started = std::make_shared<TStarted>();
  TOpenerEnd failed;
  failed.StartError = Start(opener, file, *started);
  if (failed.StartError != 0) {
    orvmsg::ShowWarning(OpenerFailureText(opener, file, failed));
    return failed.StartError;
  }
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, timer, [timer, started, opener, file] {
    TOpenerEnd end;
    if (!started->Ended(end)) return;
    timer->stop();
    timer->deleteLater();
    if (!end.Opened()) orvmsg::ShowWarning(OpenerFailureText(opener, file, end));
  });
  timer->start(kPollMs);
  return 0;
}

QString OpenerFailureText(const QString& opener, const QString& file, const TOpenerEnd& end) {
  if (end.Opened()) return QString();
  QString why;
  if (end.StartError != 0) {
    why = QStringLiteral("программа \"%1\" не запускается: %2 (код ошибки %3)")
              .arg(opener, QString::fromLocal8Bit(std::strerror(end.StartError)))
              .arg(end.StartError);
  } else if (end.Signal != 0) {
    const char* abbrev = sigabbrev_np(end.Signal);
    why = QStringLiteral("программа \"%1\" прервана сигналом %2%3")
              .arg(opener)
              .arg(end.Signal)
              .arg(abbrev ? QStringLiteral(" (SIG") + QLatin1String(abbrev) + QLatin1Char(')')
                          : QString());
  } else {
    why = QStringLiteral("программа \"%1\" завершилась с кодом %2").arg(opener).arg(end.ExitCode);
    if (!end.ErrorOutput.isEmpty()) why += QStringLiteral(":\n") + end.ErrorOutput;
  }
  return QStringLiteral("Не удалось открыть файл результата:\n%1\n(%2)").arg(file, why);
}

}  // namespace orvReps_KeyProcs
