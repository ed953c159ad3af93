#pragma once
// A file written piece by piece that replaces its target only when complete: the bytes go to
// a temporary file in the target's folder, which is renamed over the target by Commit. Until
// then (and for ever, when the writer stops or fails) the target keeps its old content.
// The temporary has no name while it is written, so a writer killed meanwhile leaves nothing
// behind; where the file system cannot make such a file it is named "TARGET.tmp-PID-N", and
// those of processes that no longer run are removed by the next writer of the same target.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

// open(2) with O_CLOEXEC, again when a signal interrupts it; -1 with errno set.
int OpenRetrying(const QByteArray& name, int flags, int rights);

class TReplacingFile {
 public:
  // rights: the permissions of a new target (an existing target keeps its own).
  explicit TReplacingFile(const QString& target, int rights = 0666);
  ~TReplacingFile();  // removes the temporary file unless committed
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Creates the temporary file; with append, it starts as a copy of the target when there is
  // one. False with errno set (EISDIR for a folder in the target's place).
  bool Open(bool append);
  QFile& Device() { return temp_; }
  // Flushes to the disk and renames over the target (a symbolic link's file is replaced, not
  // the link); the target's permissions are kept. False with ErrorString and errno set.
  bool Commit();
  // Whether the file open as fd lies on the target's file system (after Open).
  bool SameFileSystem(int fd) const;
  // Commit for a complete file written elsewhere on the target's file system (named name,
  // open as fd), in place of the temporary: it takes the temporary's permissions, is flushed
  // to the disk and renamed over the target. False with ErrorString and errno set.
  bool CommitInstead(int fd, const QByteArray& name);
  QString ErrorString() const { return error_; }

  // Removes the named temporaries of target left by processes that no longer run.
  static void RemoveStaleTemporaries(const QString& target);

 private:
  bool Fail(int error);

  QString target_;
  int rights_;
  QFile temp_;
  QByteArray tempName_;  // empty while the temporary has no name
  QString error_;
  bool committed_ = false;
};
