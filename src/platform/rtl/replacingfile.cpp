#include "replacingfile.h"

#include <QtCore/QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString OsErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Through a symbolic link the file it points to is replaced, not the link.
QString ResolvedTarget(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.isSymLink()) return fileName;
  const QString resolved = info.canonicalFilePath();
  return resolved.isEmpty() ? fileName : resolved;
}

}  // namespace

TReplacingFile::TReplacingFile(const QString& target) : target_(ResolvedTarget(target)) {}

TReplacingFile::~TReplacingFile() {
  if (committed_ || temp_.fileName().isEmpty()) return;
  temp_.close();
  QFile::remove(temp_.fileName());
}

bool TReplacingFile::Open(bool append) {
  if (QFileInfo(target_).isDir()) {
    errno = EISDIR;
    error_ = OsErrorText(EISDIR);
    return false;
  }
  static std::atomic<unsigned> counter{0};
  const QString stem = target_ + QStringLiteral(".tmp-") + QString::number(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_.setFileName(stem + QLatin1Char('-') + QString::number(counter++));
    errno = 0;
    if (temp_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
    if (errno != EEXIST) {
      const int err = errno;
      error_ = temp_.errorString();
      temp_.setFileName(QString());
      errno = err;
      return false;
    }
  }
  if (!temp_.isOpen()) {
    temp_.setFileName(QString());
    errno = EEXIST;
    error_ = OsErrorText(EEXIST);
    return false;
  }
  struct stat old;
  if (::stat(QFile::encodeName(target_).constData(), &old) == 0)
    (void)::fchmod(temp_.handle(), old.st_mode & 07777);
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
      error_ = temp_.errorString();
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
  if (error == 0 && ::fsync(temp_.handle()) != 0) error = errno;
  temp_.close();
  if (error == 0 && temp_.error() != QFileDevice::NoError) error = EIO;
  if (error == 0 && ::rename(QFile::encodeName(temp_.fileName()).constData(),
                             QFile::encodeName(target_).constData()) != 0)
    error = errno;
  if (error != 0) {
    error_ = temp_.error() != QFileDevice::NoError ? temp_.errorString() : OsErrorText(error);
    return false;
  }
  committed_ = true;
  return true;
}
