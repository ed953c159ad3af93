// The file routines of the report library.
#include "platform/rtl/codepage.h"
#include "platform/rtl/ioerror.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "reports/lang/routines.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvReps_Lib {

namespace {

// Stored report scripts separate folders with a backslash.
QString LocalName(const QString& name) {
  QString s = name;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return s;
}

bool EndsWithSeparator(const QString& s) {
  return s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'));
}

}  // namespace

// An empty name, or a file that cannot be opened, gives false and leaves text as it was. Otherwise
// the whole file is read and decoded by FromAnsi.
bool LoadFileToStr(QString& text, const QString& fileName) {
  if (fileName.isEmpty()) return false;
  QFile f(LocalName(fileName));
  if (!f.open(QIODevice::ReadOnly)) return false;
  text = FromAnsi(f.readAll());
  return true;
}

bool SaveStrToFile(const QString& fileName, const QString& text) {
  QFile f(LocalName(fileName));
  // A failure throws instead of returning false, so a normal return is always true.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
  const QByteArray bytes = ToAnsi(text);
  // A write that only the flush finds failing (a full disk) fails as well.
  if (f.write(bytes) != bytes.size() || !f.flush())
    throw EWriteError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, IoErrorText(f, errno)));
  return true;
}

bool DeleteFiles(const QString& folder, const QString& fileMask, const QString& folderMask,
                 bool removeFolder) {
  // Files matching fileMask are deleted first. Then each subfolder matching folderMask is emptied
  // with the same masks and removed. A failure does not stop the rest; it only makes the result
  // false.
  const QString dirName = LocalName(folder);
  QDir dir(dirName);
  bool ok = true;
  if (!fileMask.isEmpty()) {
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
      if (MatchesMask(fi.fileName(), fileMask) && !QFile::remove(fi.filePath())) ok = false;
    }
  }
  if (!folderMask.isEmpty()) {
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
      if (!MatchesMask(fi.fileName(), folderMask)) continue;
      // A link to a folder goes as an entry: what it points at lies outside this folder.
      if (fi.isSymLink() ? !QFile::remove(fi.filePath())
                         : !DeleteFiles(fi.filePath(), fileMask, folderMask, true))
        ok = false;
    }
  }
  // rmdir removes only an empty folder, so any entry left behind makes this step fail. With an
  // empty fileMask no file is ever deleted.
  if (removeFolder && !QDir().rmdir(dirName)) ok = false;
  return ok;
}

bool FileCanOpen(const QString& fileName, int access) {
  int flags;
  // Access values 0 and 1 both test reading. Any other value outside 0..3 gives false without
  // touching the file.
  switch (access) {
    case 0:
    case 1: flags = O_RDONLY; break;
    case 2: flags = O_WRONLY; break;
    case 3: flags = O_RDWR; break;
    default: return false;
  }
  const QByteArray path = QFile::encodeName(LocalName(fileName));
  // Without O_CREAT, a missing file gives false rather than being created.
  const int fd = ::open(path.constData(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  // Another program holding the file shows as a lock it keeps (programs that lock).
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// ("/tmp", "a") gives "/tmp/a/", and ("", "a") gives "a/". An empty subFolder returns folder
// unchanged, without a trailing separator added.
QString JoinDirPath(const QString& folder, const QString& subFolder) {
  if (subFolder.isEmpty()) return folder;
  QString s = folder;
  if (!s.isEmpty() && !EndsWithSeparator(s)) s += QLatin1Char('/');
  s += subFolder;
  if (!EndsWithSeparator(s)) s += QLatin1Char('/');
  return s;
}

QString CreateUniqueFile(const QString& folder, const QString& subFolder, const QString& prefix,
                         const QString& extension) {
  const QString dir = JoinDirPath(folder, subFolder);
  // The mkpath result is not checked: a folder that could not be made shows up as the open failure
  // below.
  if (!dir.isEmpty()) QDir().mkpath(LocalName(dir));
  const QString base = dir.isEmpty() || EndsWithSeparator(dir) ? dir : dir + QLatin1Char('/');
  QString lastError;
  // Creating with "new only" takes the name atomically; a name taken meanwhile is retried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const quint32 r = QRandomGenerator::global()->bounded(2147483647u);
    // The number is below 2^31 - 1 and is written in upper-case hex: prefix "rep", r 255 and
    // extension ".txt" give "repFF.txt".
    const QString name = base + prefix + QString::number(r, 16).toUpper() + extension;
    QFile f(LocalName(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
    lastError = f.errorString();
    // An existing file means a name clash, so another random name is tried, up to 100 attempts in
    // all.
    if (f.exists()) continue;
    break;  // not a name clash: the folder cannot take files
  }
  throw EFCreateError(
      QStringLiteral("Cannot create a unique file in \"%1\". %2").arg(dir, lastError));
}

QString TempDir() { return GetTempDir(); }

namespace {

bool OwnPrivateFolder(const QString& folder) {
  struct stat st;
  // lstat does not follow links, so a link to a folder fails S_ISDIR. The folder must belong to
  // the effective user and grant nothing to group or others.
  return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// RefuseFolder is marked noreturn, so the switch cases below need no break.
[[noreturn]] void RefuseFolder(const QString& text, const QString& folder) {
  throw EFCreateError(text.arg(folder) + QStringLiteral(": отчёт не записан"));
}

}  // namespace

QString ReportFolder() {
  // Report files may hold anything the user may read: others must neither read them nor
  // plant a file or link where the client opens its results.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // An XDG_RUNTIME_DIR that is empty, relative, or fails OwnPrivateFolder falls back to the
  // per-uid folder under TempDir.
  const QString folder =
      runtime.startsWith(QLatin1Char('/')) && OwnPrivateFolder(runtime)
          ? IncludeTrailingPathDelimiter(runtime) + QStringLiteral("OrvReps")
          : TempDir() + QStringLiteral("OrvReps-") + QString::number(::geteuid());
  int error = 0;
  switch (PreparePrivateFolder(folder, &error)) {
    case TPrivateFolder::Ready: break;
    case TPrivateFolder::NotCreated:
      RefuseFolder(QStringLiteral("Не удалось создать папку отчётов %1 (") + OsErrorText(error) +
                       QLatin1Char(')'),
                   folder);
    case TPrivateFolder::NotAFolder:
      RefuseFolder(QStringLiteral("%1 - не папка отчётов, а файл или ссылка"), folder);
    case TPrivateFolder::OtherOwner:
      RefuseFolder(QStringLiteral("Папка отчётов %1 принадлежит другому пользователю"), folder);
    case TPrivateFolder::OthersMayWrite:
      RefuseFolder(QStringLiteral("В папку отчётов %1 могут писать другие пользователи (уберите "
                                  "у неё их права: chmod 700)"),
                   folder);
  }
  return folder;
}

void ExpandEnvVars(QString& text) {
  // Each %NAME% with a non-empty environment value is replaced, and the search resumes after the
  // inserted value, so the value itself is never expanded. An unset name stays as written, and the
  // search restarts after its closing %: in "%A%%B%" with A unset, B is still found. An unmatched
  // % ends the scan.
  int p = text.indexOf(QLatin1Char('%'));
  while (p >= 0) {
    const int q = text.indexOf(QLatin1Char('%'), p + 1);
    if (q < 0) return;
    const QString value =
        qEnvironmentVariable(text.mid(p + 1, q - p - 1).toLocal8Bit().constData());
    if (!value.isEmpty()) {
      text.replace(p, q - p + 1, value);
      p = text.indexOf(QLatin1Char('%'), p + value.size());
    } else {
      p = text.indexOf(QLatin1Char('%'), q + 1);
    }
  }
}

int QuestionMarks(const QString& mask, int& first, int& last) {
  first = last = 0;
  int n = 0;
  for (int i = 0; i < mask.size(); ++i) {
    if (mask[i] != QLatin1Char('?')) continue;
    if (n++ == 0) first = i + 1;
    last = i + 1;
  }
  return n;
}

QString FillQuestionMarks(const QString& mask, quint32 number, int digits) {
  const QString hex =
      QStringLiteral("%1").arg(number, qMax(digits, 1), 16, QLatin1Char('0')).toUpper();
  QString s = mask;
  int k = 0;
  for (int i = 0; i < s.size() && k < hex.size(); ++i)
    if (s[i] == QLatin1Char('?')) s[i] = hex[k++];
  return s;
}

}  // namespace orvReps_Lib
