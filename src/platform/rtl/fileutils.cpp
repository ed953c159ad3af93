/*
 * Path and file helpers built on POSIX calls, with both '/' and '\' taken as delimiters in names.
 * Dates cross between seconds since the epoch and TDateTime, which counts local days from
 * 1899-12-30. FindFirst lists a folder once into shared state held by the TSearchRec, and FindNext
 * takes further matches from that list. Command-line arguments are read lazily from
 * /proc/self/cmdline or set by SetCommandLine, and every access to them goes through one mutex.
 */
#include "fileutils.h"

#include "stringfuncs.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// encodeName gives the byte form of the name that the system calls take.
QByteArray Native(const QString& name) { return QFile::encodeName(name); }

int LastDelimiter(const QString& s) {
  for (int i = int(s.size()) - 1; i >= 0; --i) {
    if (IsPathDelimiter(s[i])) return i;
  }
  return -1;
}

// The index of the extension's dot, or -1.
int ExtensionDot(const QString& s) {
  // The scan stops at the last delimiter, so a dot in a folder name is not taken: "a.b/c" gives
  // -1.
  for (int i = int(s.size()) - 1; i >= 0; --i) {
    if (s[i] == QLatin1Char('.')) return i;
    if (IsPathDelimiter(s[i])) break;
  }
  return -1;
}

// TDateTime counts whole days from this date and the time of day as a fraction: noon on 1899-12-31
// is 1.5.
const QDate kDateOrigin(1899, 12, 30);

TDateTime ToDateTime(qint64 msecsSinceEpoch) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
  return double(kDateOrigin.daysTo(local.date())) +
         double(local.time().msecsSinceStartOfDay()) / 86400000.0;
}

qint64 FromDateTime(TDateTime value) {
  // floor keeps the fraction positive for earlier dates: -0.25 gives day -1 and fraction 0.75,
  // which is 18:00 on 1899-12-29.
  const double day = std::floor(value);
  const int ms = int(std::llround((value - day) * 86400000.0));
  const QDateTime local(kDateOrigin.addDays(qint64(day)), QTime(0, 0), Qt::LocalTime);
  return local.addMSecs(ms).toMSecsSinceEpoch();
}

QChar Fold(QChar c) { return AnsiUpperChar(c); }

}  // namespace

// ---- names ----

bool IsPathDelimiter(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

QString ExtractFilePath(const QString& fileName) {
  // The trailing delimiter is kept; a name without one gives "", since left(0) is empty.
  return fileName.left(LastDelimiter(fileName) + 1);
}

QString ExtractFileDir(const QString& fileName) {
  const int i = LastDelimiter(fileName);
  if (i < 0) return QString();
  // A root delimiter is kept: "/a" gives "/", while "/a/b" gives "/a".
  if (i == 0) return fileName.left(1);
  return fileName.left(i);
}

QString ExtractFileName(const QString& fileName) {
  return fileName.mid(LastDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName) {
  const int dot = ExtensionDot(fileName);
  // The dot is included: "x.tar.gz" gives ".gz".
  return dot < 0 ? QString() : fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
  const int dot = ExtensionDot(fileName);
  return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

QString IncludeTrailingPathDelimiter(const QString& path) {
  if (!path.isEmpty() && IsPathDelimiter(path.back())) return path;
  // An empty path becomes PathDelim alone.
  return path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& path) {
  // A lone "/" is left alone so the root is not emptied.
  if (path.size() > 1 && IsPathDelimiter(path.back())) return path.left(path.size() - 1);
  return path;
}

QString ExpandFileName(const QString& fileName) {
  if (fileName.isEmpty()) return QString();
  QString full = QDir::cleanPath(QDir::current().absoluteFilePath(fileName));
  // cleanPath drops a trailing delimiter, so one is put back when the input ended with one.
  if (IsPathDelimiter(fileName.back())) full = IncludeTrailingPathDelimiter(full);
  return full;
}

// ---- files and folders ----

bool FileExists(const QString& fileName) {
  struct stat st;
  // stat follows links, and any entry that is not a directory counts as a file.
  return !fileName.isEmpty() && ::stat(Native(fileName).constData(), &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const QString& path) {
  struct stat st;
  return !path.isEmpty() && ::stat(Native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const QString& fileName) {
  return FileExists(fileName) && ::unlink(Native(fileName).constData()) == 0;
}

bool RenameFile(const QString& oldName, const QString& newName) {
  const QByteArray from = Native(oldName);
  const QByteArray to = Native(newName);
  // RENAME_NOREPLACE makes the call fail when the target exists instead of replacing it.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // Any other failure, such as a missing source or an existing target, returns false at once.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check, then rename.
  struct stat st;
  // lstat counts any entry, even a dangling link, as an existing target.
  if (::lstat(to.constData(), &st) == 0) return false;
  return ::rename(from.constData(), to.constData()) == 0;
}

bool CreateDir(const QString& path) {
  return !path.isEmpty() && ::mkdir(Native(path).constData(), 0777) == 0;
}

bool RemoveDir(const QString& path) {
  return !path.isEmpty() && ::rmdir(Native(path).constData()) == 0;
}

bool ForceDirectories(const QString& path) {
  const QString dir = ExcludeTrailingPathDelimiter(path);
  if (dir.isEmpty()) return false;
  if (DirectoryExists(dir)) return true;
  const QString parent = ExtractFileDir(dir);
  // Parents are created first, so "a/b/c/" makes a, a/b and a/b/c in turn. A failed mkdir still
  // succeeds when the folder exists by then.
  if (!parent.isEmpty() && parent != dir && !ForceDirectories(parent)) return false;
  return CreateDir(dir) || DirectoryExists(dir);
}

QString GetCurrentDir() { return QDir::currentPath(); }

bool SetCurrentDir(const QString& path) { return QDir::setCurrent(path); }

bool FileAge(const QString& fileName, TDateTime& age) {
  struct stat st;
  if (fileName.isEmpty() || ::stat(Native(fileName).constData(), &st) != 0) return false;
  // Nanoseconds are cut down to whole milliseconds.
  age = ToDateTime(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
  return true;
}

bool FileSetDate(const QString& fileName, TDateTime age) {
  const qint64 ms = FromDateTime(age);
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time as it is; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  // floor keeps tv_nsec non-negative for times before the epoch: -1500 ms gives -2 s and 500000000
  // ns.
  times[1].tv_sec = time_t(std::floor(double(ms) / 1000.0));
  times[1].tv_nsec = long((ms - qint64(times[1].tv_sec) * 1000) * 1000000);
  return !fileName.isEmpty() && ::utimensat(AT_FDCWD, Native(fileName).constData(), times, 0) == 0;
}

QString GetTempDir() {
  // TEMP is tried before TMP, then Qt's temp path; the result always ends with a delimiter.
  for (const char* name : {"TEMP", "TMP"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return IncludeTrailingPathDelimiter(value);
  }
  return IncludeTrailingPathDelimiter(QDir::tempPath());
}

TPrivateFolder PreparePrivateFolder(const QString& folder, int* errorCode) {
  const QByteArray path = Native(folder);
  struct stat st;
  // An existing folder is accepted. lstat does not follow a link, so a symlink in its place
  // reports NotAFolder.
  if ((::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) ||
      ::lstat(path.constData(), &st) != 0) {
    if (errorCode) *errorCode = errno;
    return TPrivateFolder::NotCreated;
  }
  if (!S_ISDIR(st.st_mode)) return TPrivateFolder::NotAFolder;
  if (st.st_uid != ::geteuid()) return TPrivateFolder::OtherOwner;
  // 022 are the group and other write bits.
  if ((st.st_mode & 022) != 0) return TPrivateFolder::OthersMayWrite;
  // The user's own folder, readable by others since an earlier version: closed now.
  if ((st.st_mode & 077) != 0) ::chmod(path.constData(), 0700);
  return TPrivateFolder::Ready;
}

QString FindFileNoCase(const QString& folder, const QString& name) {
  if (name.isEmpty()) return QString();
  const QString dir = folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(folder);
  if (FileExists(dir + name)) return dir + name;
  // Read the folder's names directly: programs look for their settings file at start-up in
  // folders that may hold thousands of entries, and a listing that stats and sorts each of
  // them cost more than the rest of the start. Of several spellings the first in name order
  // wins, as a sorted listing would give it.
  DIR* d = ::opendir(Native(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
  if (d == nullptr) return QString();
  const std::size_t least = std::size_t(name.size()), most = 3 * least;  // UTF-8 bytes
  QString best;
  while (const dirent* e = ::readdir(d)) {
    const std::size_t bytes = std::strlen(e->d_name);
    if (bytes < least || bytes > most) continue;  // no name of name.size() UTF-16 units
    const QString entry = QFile::decodeName(e->d_name);
    // FileExists drops directories, and entry < best keeps the first spelling in name order.
    if (AnsiSameText(entry, name) && (best.isNull() || entry < best) && FileExists(dir + entry))
      best = entry;
  }
  ::closedir(d);
  return best.isNull() ? QString() : dir + best;
}

bool MatchesMask(const QString& name, const QString& mask) {
  // These masks match every name, including names without a dot.
  if (mask == QLatin1String("*") || mask == QLatin1String("*.*")) return true;
  QString m = mask;
  // A trailing '.' in the mask matches names without an extension: "abc." matches "abc".
  if (m.endsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('.'))) m.chop(1);
  // Greedy matching with one backtrack point: linear in practice, never exponential.
  qsizetype n = 0, k = 0, starK = -1, starN = 0;
  while (n < name.size()) {
    if (k < m.size() && m[k] == QLatin1Char('*')) {
      starK = k++;
      starN = n;
    } else if (k < m.size() && (m[k] == QLatin1Char('?') || Fold(m[k]) == Fold(name[n]))) {
      ++k;
      ++n;
    } else if (starK >= 0) {
      // On a mismatch the last '*' absorbs one more character and matching resumes after it:
      // "*.txt" against "a.b.txt" first fails at "b" and then matches from the second dot.
      k = starK + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (k < m.size() && m[k] == QLatin1Char('*')) ++k;
  return k == m.size();
}

// ---- FindFirst / FindNext ----

struct FindState {
  QString folder;
  // The file-name part of the search path, matched against each listed name.
  QString mask;
  // The attributes the caller asked for; only faDirectory and faHidden are read.
  int attr = 0;
  QStringList names;
  // Index into names of the next entry to test, so FindNext resumes after the last match.
  int next = 0;
};

namespace {

int FillNext(TSearchRec& rec) {
  FindState* s = rec.State.get();
  // 18 means there are no more entries, as FindNext returns after FindClose.
  if (s == nullptr) return 18;
  while (s->next < s->names.size()) {
    const QString name = s->names[s->next++];
    if (!MatchesMask(name, s->mask)) continue;
    struct stat st;
    if (::lstat(Native(s->folder + name).constData(), &st) != 0) continue;
    // A link reports its target's attributes when that stat works; a dangling link keeps its own.
    if (S_ISLNK(st.st_mode)) ::stat(Native(s->folder + name).constData(), &st);
    int attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    if (name.startsWith(QLatin1Char('.'))) attr |= faHidden;
    if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
    if (!S_ISDIR(st.st_mode)) attr |= faArchive;
    if ((attr & faDirectory) && !(s->attr & faDirectory)) continue;
    // Directories and dot-names are returned only when their bit is in the requested attributes;
    // other entries are always returned.
    if ((attr & faHidden) && !(s->attr & faHidden)) continue;
    rec.Name = name;
    rec.Size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
    rec.Attr = attr;
    rec.Time = ToDateTime(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return 0;
  }
  return 18;
}

}  // namespace

int FindFirst(const QString& path, int attr, TSearchRec& rec) {
  auto state = std::make_shared<FindState>();
  state->folder = ExtractFilePath(path);
  state->mask = ExtractFileName(path);
  state->attr = attr;
  const QDir dir(state->folder.isEmpty() ? QStringLiteral(".") : state->folder);
  // 3 when the folder is missing, 2 when nothing matches; on 2 the state is dropped, so FindNext
  // returns 18.
  if (!dir.exists()) return 3;  // path not found
  // The folder is listed once, sorted by name; later changes to it are not seen by FindNext.
  state->names = dir.entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  rec.State = state;
  const int result = FillNext(rec);
  if (result != 0) {
    rec.State.reset();
    return 2;
  }
  return 0;
}

int FindNext(TSearchRec& rec) { return FillNext(rec); }

// Releasing the state makes any later FindNext return 18.
void FindClose(TSearchRec& rec) { rec.State.reset(); }

// ---- program and process ----

namespace {

QMutex& ArgsLock() {
  static QMutex lock;
  return lock;
}

QStringList& StoredArgs() {
  static QStringList args;
  static bool loaded = false;
  // The first access loads the file, whose arguments are NUL-separated; the final NUL would leave
  // an empty last part, which is removed.
  if (!loaded) {
    loaded = true;
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray raw = f.readAll();
      for (const QByteArray& part : raw.split('\0')) args << QFile::decodeName(part);
      if (!args.isEmpty() && raw.endsWith('\0')) args.removeLast();
    }
  }
  return args;
}

}  // namespace

void SetCommandLine(const QStringList& arguments) {
  QMutexLocker guard(&ArgsLock());
  // The first element stands for the program, so ParamCount is one less than the list size.
  StoredArgs() = arguments;
}

QString ProgramFileName() {
  // Resolved once, from the link target of /proc/self/exe.
  static const QString name = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return name;
}

QString ProgramDir() { return ExtractFilePath(ProgramFileName()); }

int ParamCount() {
  QMutexLocker guard(&ArgsLock());
  return std::max(0, int(StoredArgs().size()) - 1);
}

QString ParamStr(int index) {
  // Index 0 always gives the resolved program file, not the stored first argument.
  if (index == 0) return ProgramFileName();
  QMutexLocker guard(&ArgsLock());
  const QStringList& args = StoredArgs();
  return index > 0 && index < args.size() ? args[index] : QString();
}

QString CmdLine() {
  QMutexLocker guard(&ArgsLock());
  return StoredArgs().join(QLatin1Char(' '));
}

QString GetEnvironmentVariable(const QString& name) {
  // Empty names and names with '=' give an empty string without a lookup.
  if (name.isEmpty() || name.contains(QLatin1Char('='))) return QString();
  return qEnvironmentVariable(name.toLocal8Bit().constData());
}
