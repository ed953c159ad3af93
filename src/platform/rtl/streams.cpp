/*
 * Byte streams behind one interface: TStream's ReadBuffer, WriteBuffer, Size and CopyFrom are
 * built only on the virtual Read, Write, Seek and SetSize, which THandleStream implements on a
 * POSIX descriptor and TMemoryStream on a QByteArray. TFileStream turns a mode word into open
 * flags, an optional flock lock and truncation, throwing on each failure. The whole-file helpers
 * at the end read through TFileStream, replace through TReplacingFile and append through a bare
 * descriptor.
 */
#include "streams.h"

#include "ioerror.h"
#include "replacingfile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same local 8-bit encoding QFile uses, so open receives the name QFile would.
QByteArray NativeName(const QString& fileName) { return QFile::encodeName(fileName); }

// Writes all of the bytes; false with errno set on failure.
bool WriteAll(int fd, const char* data, qint64 count) {
  // A short write advances past the bytes taken and retries the rest; EINTR retries without
  // advancing.
  while (count > 0) {
    const ssize_t n = ::write(fd, data, size_t(count));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= n;
  }
  return true;
}

}  // namespace

// ---- TStream ----

void TStream::ReadBuffer(void* buffer, qint64 count) {
  // Callers get all count bytes or an exception; a zero count never calls Read.
  if (count != 0 && Read(buffer, count) != count)
    throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, qint64 count) {
  if (count != 0 && Write(buffer, count) != count) {
    throw EWriteError(QStringLiteral("Stream write error"));
  }
}

// Seeking by 0 from soCurrent reads the position without moving; it is restored after measuring
// the end.
qint64 TStream::Size() {
  const qint64 position = Seek(0, soCurrent);
  const qint64 size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

// Streams that cannot change size ignore the request.
void TStream::SetSize(qint64 size) { (void)size; }

qint64 TStream::CopyFrom(TStream* source, qint64 count) {
  // A count of zero or less means the whole source, copied from its start; the result is the
  // number of bytes copied.
  if (count <= 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  constexpr qint64 kChunk = 64 * 1024;
  // At most 64 KiB at a time: 100 KiB goes as 64 KiB, then 36 KiB.
  QByteArray buffer(int(std::min(count, kChunk)), Qt::Uninitialized);
  qint64 left = count;
  while (left > 0) {
    const qint64 n = std::min(left, kChunk);
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.constData(), n);
    left -= n;
  }
  return count;
}

QByteArray TStream::ReadRest() {
  QByteArray result;
  char chunk[64 * 1024];
  for (;;) {
    const qint64 n = Read(chunk, sizeof chunk);
    // End of data and a read error both stop here, and cannot be told apart by the caller.
    if (n <= 0) break;
    result.append(chunk, n);
  }
  return result;
}

// ---- THandleStream ----

qint64 THandleStream::Read(void* buffer, qint64 count) {
  if (count <= 0) return 0;
  char* p = static_cast<char*>(buffer);
  qint64 done = 0;
  // Short reads are continued until count bytes, end of file (0) or an error other than EINTR; the
  // partial count is returned and ReadBuffer turns it into an exception.
  while (done < count) {
    const ssize_t n = ::read(handle_, p + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

qint64 THandleStream::Write(const void* buffer, qint64 count) {
  if (count <= 0) return 0;
  const char* p = static_cast<const char*>(buffer);
  qint64 done = 0;
  // Stops at the first error other than EINTR and returns the bytes written so far.
  while (done < count) {
    const ssize_t n = ::write(handle_, p + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += n;
  }
  return done;
}

qint64 THandleStream::Seek(qint64 offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : (origin == soCurrent ? SEEK_CUR : SEEK_END);
  // The new offset, or -1 with errno set.
  return ::lseek(handle_, off_t(offset), whence);
}

void THandleStream::SetSize(qint64 size) {
  // Shrinking below the position moves it to the new end; growing leaves it where it was.
  const qint64 position = Position();
  if (::ftruncate(handle_, off_t(size)) != 0) {
    throw EInOutError(QStringLiteral("Stream write error. %1").arg(OsErrorText(errno)), errno);
  }
  if (position > size) Seek(size, soBeginning);
}

// ---- TFileStream ----

TFileStream::TFileStream(const QString& fileName, quint16 mode, int rights)
    : THandleStream(-1), fileName_(fileName) {
  // All bits of fmCreate must be set, so a mode sharing only some of them is not a create.
  const bool create = (mode & fmCreate) == fmCreate;
  const int access = mode & 0x0003;
  const int share = mode & 0x00F0;
  auto fail = [&](const QString& reason) {
    if (create) {
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
    }
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
  };
  int flags = O_RDONLY;
  if (create) {
    // No O_TRUNC: truncation waits until the lock below is held.
    flags = O_RDWR | O_CREAT;
  } else if (access == fmOpenRead) {
    flags = O_RDONLY;
  } else if (access == fmOpenWrite) {
    flags = O_WRONLY;
  } else if (access == fmOpenReadWrite) {
    flags = O_RDWR;
  } else {
    fail(QStringLiteral("Invalid access mode"));
  }
  handle_ = OpenRetrying(NativeName(fileName), flags, rights);
  if (handle_ < 0) fail(OsErrorText(errno));
  struct stat st;
  // Opening a folder read-only succeeds, so it is refused here with EISDIR; a failing fstat is not
  // treated as an error.
  if (::fstat(handle_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(handle_);
    handle_ = -1;
    fail(OsErrorText(EISDIR));
  }
  // Deny-write and deny-read share one lock, so such openers coexist while an exclusive holder
  // refuses both; LOCK_NB fails at once instead of waiting. Other share values, fmShareDenyNone
  // among them, take no lock.
  if (share == fmShareExclusive || share == fmShareDenyWrite || share == fmShareDenyRead) {
    const int op = (share == fmShareExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(handle_, op) != 0) {
      ::close(handle_);
      handle_ = -1;
      fail(QStringLiteral("The file is in use by another process"));
    }
  }
  // Truncated only once the lock is held, so a file in use is left as it was.
  if (create && ::ftruncate(handle_, 0) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(handle_);
    handle_ = -1;
    fail(OsErrorText(error));
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

// ---- TMemoryStream ----

qint64 TMemoryStream::Read(void* buffer, qint64 count) {
  // Reading at or past the end, or at a negative position left by Seek, gives 0.
  if (count <= 0 || position_ < 0 || position_ >= data_.size()) return 0;
  const qint64 n = std::min(count, qint64(data_.size()) - position_);
  std::memcpy(buffer, data_.constData() + position_, size_t(n));
  position_ += n;
  return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count) {
  if (count <= 0 || position_ < 0) return 0;
  // Writing past the end zero-fills the gap: size 4, position 6, two bytes resize to 8 and zero
  // bytes 4 and 5.
  const qint64 end = position_ + count;
  if (end > data_.size()) {
    const qint64 old = data_.size();
    data_.resize(end);
    if (position_ > old) std::memset(data_.data() + old, 0, size_t(position_ - old));
  }
  std::memcpy(data_.data() + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

// Unclamped: the position may go negative or past the end; Read and Write check it.
qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = data_.size() + offset; break;
  }
  return position_;
}

void TMemoryStream::SetSize(qint64 size) {
  // A negative size becomes 0, growth is zero-filled and the position is pulled back to the new
  // end.
  if (size < 0) size = 0;
  const qint64 old = data_.size();
  data_.resize(size);
  if (size > old) std::memset(data_.data() + old, 0, size_t(size - old));
  if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  // Read into a separate array first, so a short read throws before data_ is replaced.
  stream->SetPosition(0);
  const qint64 size = stream->Size();
  QByteArray bytes(size, Qt::Uninitialized);
  stream->ReadBuffer(bytes.data(), size);
  data_ = bytes;
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
  data_ = ReadFileBytes(fileName);
  position_ = 0;
}

void TMemoryStream::SaveToStream(TStream* stream) { stream->WriteBuffer(data_); }

void TMemoryStream::SaveToFile(const QString& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(&file);
}

QString TStringStream::ReadString(qint64 count) {
  // count is in bytes, decoded as UTF-8.
  if (count <= 0 || position_ < 0 || position_ >= data_.size()) return QString();
  const qint64 n = std::min(count, qint64(data_.size()) - position_);
  const QString text = QString::fromUtf8(data_.constData() + position_, n);
  position_ += n;
  return text;
}

// ---- whole files ----

QByteArray ReadFileBytes(const QString& fileName) {
  // fmShareDenyNone takes no lock, so the file can be read while another process holds one.
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  return file.ReadRest();
}

void WriteFileAtomically(const QString& fileName, const QByteArray& bytes, int rights) {
  auto fail = [&](const QString& why) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, why));
  };
  // One writer for every whole-file replacement: nothing half-written stays behind.
  TReplacingFile file(fileName, rights);
  if (!file.Open(false)) fail(file.ErrorString());
  // When an exception leaves here, TReplacingFile's destructor removes the temporary and the
  // target keeps its old bytes.
  if (file.Device().write(bytes) != bytes.size()) fail(IoErrorText(file.Device(), errno));
  if (!file.Commit()) fail(file.ErrorString());
}

void AppendFileBytes(const QString& fileName, const QByteArray& bytes, int rights) {
  // O_APPEND puts each write at the current end; an absent file is created with rights.
  const int fd = OpenRetrying(NativeName(fileName), O_WRONLY | O_CREAT | O_APPEND, rights);
  if (fd < 0) {
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, OsErrorText(errno)));
  }
  // The first error wins: a failing close is reported only when all writes succeeded.
  int error = WriteAll(fd, bytes.constData(), bytes.size()) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    throw EInOutError(
        QStringLiteral("Cannot write to file \"%1\". %2").arg(fileName, OsErrorText(error)), error);
  }
}
