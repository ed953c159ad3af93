#pragma once
// A file written piece by piece that replaces its target only when complete: the bytes go to
// a temporary file in the target's folder, which is renamed over the target by Commit. Until
// then (and for ever, when the writer stops or fails) the target keeps its old content.
#include <QtCore/QFile>
#include <QtCore/QString>

class TReplacingFile {
 public:
  explicit TReplacingFile(const QString& target);
  ~TReplacingFile();  // removes the temporary file unless committed
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Creates the temporary file; with append, it starts as a copy of the target when there is
  // one. False with errno set (EISDIR for a folder in the target's place).
  bool Open(bool append);
  QFile& Device() { return temp_; }
  // Flushes to the disk and renames over the target (a symbolic link's file is replaced, not
  // the link); the target's permissions are kept. False with ErrorString.
  bool Commit();
  QString ErrorString() const { return error_; }

 private:
  QString target_;
  QFile temp_;
  QString error_;
  bool committed_ = false;
};
