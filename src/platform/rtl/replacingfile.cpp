#include "replacingfile.h"

#include "ioerror.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Through a symbolic link the file it points to is replaced, not the link.
QString ResolvedTarget(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.isSymLink()) return fileName;
  const QString resolved = info.canonicalFilePath();
  return resolved.isEmpty() ? fileName : resolved;
}

// "TARGET.tmp-PID-N": the process that wrote it, so that others can tell a stale one.
QByteArray TempName(const QString& target) {
  static std::atomic<unsigned> counter{0};
  return QFile::encodeName(target) + ".tmp-" + QByteArray::number(qint64(::getpid())) + '-' +
         QByteArray::number(counter++);
}

// Gives the unnamed file fd the name; false with errno set.
bool LinkUnnamed(int fd, const QByteArray& name) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  // Without /proc: the same through the descriptor (needs CAP_DAC_READ_SEARCH).
  const int error = errno;
  if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) return true;
  errno = error;
  return false;
}

}  // namespace

int OpenRetrying(const QByteArray& name, int flags, int rights) {
  int fd;
  do {
    fd = ::open(name.constData(), flags | O_CLOEXEC, rights);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

TReplacingFile::TReplacingFile(const QString& target, int rights)
    : target_(ResolvedTarget(target)), rights_(rights) {}

TReplacingFile::~TReplacingFile() {
  if (committed_) return;
  temp_.close();
  if (!tempName_.isEmpty()) ::unlink(tempName_.constData());
}

bool TReplacingFile::Fail(int error) {
  error_ = OsErrorText(error);
  errno = error;
  return false;
}

void TReplacingFile::RemoveStaleTemporaries(const QString& target) {
  const QFileInfo info(target);
  const QString prefix = info.fileName() + QStringLiteral(".tmp-");
  const QDir dir = info.dir();
  const QStringList found =
      dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : found) {
    // Only the names this class makes: PID, a dash, a number.
    const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('-'));
    bool pidOk = false, numberOk = false;
    const qint64 pid = parts.size() == 2 ? parts[0].toLongLong(&pidOk) : 0;
    if (parts.size() == 2) parts[1].toUInt(&numberOk);
    if (!pidOk || !numberOk || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // its writer may still run
    ::unlink(QFile::encodeName(dir.filePath(name)).constData());
  }
}

bool TReplacingFile::Open(bool append) {
  if (QFileInfo(target_).isDir()) return Fail(EISDIR);
  RemoveStaleTemporaries(target_);
  const QByteArray native = QFile::encodeName(target_);
  struct stat old;
  const bool existed = ::stat(native.constData(), &old) == 0;
  const int rights = existed ? 0600 : rights_;
  // Unnamed until Commit: a writer killed before then leaves nothing.
  // The name the file takes at Commit must be possible: a name too long fails here, as
  // creating a named temporary would.
  const QByteArray named = TempName(target_);
  if (named.size() >= PATH_MAX ||
      QFileInfo(QFile::decodeName(named)).fileName().toUtf8().size() > NAME_MAX)
    return Fail(ENAMETOOLONG);
  const QByteArray folder = QFile::encodeName(QFileInfo(target_).absolutePath());
  int fd = OpenRetrying(folder, O_TMPFILE | O_WRONLY, rights);
  if (fd < 0) {
    // File systems without unnamed files: a named one, removed as stale if we die.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      tempName_ = TempName(target_);
      fd = OpenRetrying(tempName_, O_WRONLY | O_CREAT | O_EXCL, rights);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      const int error = errno;
      tempName_.clear();
      return Fail(error);
    }
  }
  if (existed) (void)::fchmod(fd, old.st_mode & 07777);
  if (!temp_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Fail(EIO);
  }
  if (!append) return true;
  QFile present(target_);
  if (!present.exists()) return true;
  if (!present.open(QIODevice::ReadOnly)) {
    const int err = errno;
    error_ = present.errorString();
    errno = err;
    return false;
  }
  while (!present.atEnd()) {
    const QByteArray chunk = present.read(1 << 16);
    if (chunk.isEmpty() && present.error() != QFileDevice::NoError) {
      error_ = present.errorString();
      return false;
    }
    if (temp_.write(chunk) != chunk.size()) {
      const int err = errno;
      error_ = IoErrorText(temp_, err);
      errno = err;
      return false;
    }
  }
  return true;
}

bool TReplacingFile::Commit() {
  if (!temp_.isOpen()) {
    if (error_.isEmpty()) error_ = QStringLiteral("no file is open");
    return false;
  }
  int error = 0;
  if (!temp_.flush()) error = errno ? errno : EIO;
  if (error == 0 && temp_.error() != QFileDevice::NoError) error = EIO;
  if (error == 0 && ::fsync(temp_.handle()) != 0) error = errno;
  // The name lives only between the link and the rename.
  if (error == 0 && tempName_.isEmpty()) {
    for (int attempt = 0; attempt < 100 && tempName_.isEmpty() && error == 0; ++attempt) {
      const QByteArray name = TempName(target_);
      if (LinkUnnamed(temp_.handle(), name))
        tempName_ = name;
      else if (errno != EEXIST)
        error = errno;
    }
    if (error == 0 && tempName_.isEmpty()) error = EEXIST;
  }
  const QString writeError =
      temp_.error() != QFileDevice::NoError ? IoErrorText(temp_, error) : QString();
  temp_.close();
  if (error == 0 && ::rename(tempName_.constData(), QFile::encodeName(target_).constData()) != 0)
    error = errno;
  if (error != 0) {
    if (!tempName_.isEmpty()) ::unlink(tempName_.constData());
    tempName_.clear();
    error_ = writeError.isEmpty() ? OsErrorText(error) : writeError;
    errno = error;
    return false;
  }
  committed_ = true;
  return true;
}

bool TReplacingFile::SameFileSystem(int fd) const {
  struct stat ours, theirs;
  return temp_.isOpen() && ::fstat(temp_.handle(), &ours) == 0 && ::fstat(fd, &theirs) == 0 &&
         ours.st_dev == theirs.st_dev;
}

bool TReplacingFile::CommitInstead(int fd, const QByteArray& name) {
  if (!temp_.isOpen()) {
    if (error_.isEmpty()) error_ = QStringLiteral("no file is open");
    return false;
  }
  // The temporary was made with the rights a new target gets (or the old target's).
  struct stat made;
  if (::fstat(temp_.handle(), &made) != 0 || ::fchmod(fd, made.st_mode & 07777) != 0 ||
      ::fsync(fd) != 0 || ::rename(name.constData(), QFile::encodeName(target_).constData()) != 0)
    return Fail(errno);
  temp_.close();
  if (!tempName_.isEmpty()) ::unlink(tempName_.constData());
  tempName_.clear();
  committed_ = true;
  return true;
}
