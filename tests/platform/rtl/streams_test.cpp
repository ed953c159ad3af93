/*
 * Tests the stream classes and file helpers. It covers an in-memory stream that grows and
 * zero-fills, copying between streams, and file streams with open modes, share modes and error
 * texts. It also covers whole-file writes that keep permissions, appends, and a replacing file
 * that changes its target only on Commit, including after its writer is killed. Files live under
 * testsupport::TempFolder, and several tests list that folder with QDir to show no temporaries
 * remain.
 */
#include "platform/rtl/streams.h"

#include "platform/rtl/replacingfile.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds a path inside the test support's temporary folder.
QString Temp(const QString& name) { return testsupport::TempFolder() + "/" + name; }

}  // namespace

TEST(MemoryStream, ReadWriteSeekAndGrow) {
  TMemoryStream s;
  s.WriteBuffer(QByteArray("hello"));
  EXPECT_EQ(s.Position(), 5);
  // In the five-byte "hello", Seek(-2, soEnd) lands on position 3. The next write overwrites "lo"
  // and extends the stream to "hel" + "LO world", 11 bytes.
  s.Seek(-2, soEnd);
  s.WriteBuffer(QByteArray("LO world"));
  EXPECT_EQ(s.Bytes(), QByteArray("helLO world"));
  s.SetPosition(20);  // writing past the end fills the gap with zeros
  s.WriteBuffer(QByteArray("!"));
  EXPECT_EQ(s.Size(), 21);
  // Bytes 11 to 19 are the gap between the old size 11 and position 20, and each of them is zero.
  EXPECT_EQ(s.Bytes().mid(11, 9), QByteArray(9, '\0'));
  char buf[4];
  s.SetPosition(19);
  // From position 19 of 21 only 2 bytes remain. Read returns that short count, while ReadBuffer,
  // which needs the full count, throws EReadError at the end.
  EXPECT_EQ(s.Read(buf, 4), 2);
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
  // At a negative position Read and Write both report 0 bytes instead of throwing.
  s.SetPosition(-3);
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Write("x", 1), 0);
  s.SetPosition(10);
  // Shrinking the size below the position pulls the position back to the new end, 3.
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Bytes(), QByteArray("hel"));
}

TEST(MemoryStream, CopyFromWholeAndPart) {
  TStringStream source(QStringLiteral("Привет, мир"));
  TMemoryStream all;
  source.SetPosition(5);
  // With count 0 CopyFrom ignores the source's position 5, copies the whole source and returns its
  // size.
  EXPECT_EQ(all.CopyFrom(&source, 0), source.Size());  // 0: everything from the start
  EXPECT_EQ(QString::fromUtf8(all.Bytes()), QStringLiteral("Привет, мир"));
  TMemoryStream part;
  source.SetPosition(0);
  // The count is in bytes of UTF-8, so 4 bytes are the two-byte letters "П" and "р".
  part.CopyFrom(&source, 4);
  EXPECT_EQ(QString::fromUtf8(part.Bytes()), QStringLiteral("Пр"));
  // Asking for more bytes than remain throws EReadError rather than copying a part.
  EXPECT_THROW(part.CopyFrom(&source, 1000), EReadError);
  source.SetPosition(2);
  // ReadString counts bytes from position 2, so bytes 2 to 5 decode to "ри".
  EXPECT_EQ(source.ReadString(4), QStringLiteral("ри"));
}

TEST(FileStream, CreateOpenAndErrorTexts) {
  const QString name = Temp("data.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteBuffer(QByteArray("0123456789"));
    // SetSize cuts the open file to "0123". Reopening with fmOpenReadWrite and seeking to the end
    // then appends "ab".
    f.SetSize(4);
    EXPECT_EQ(f.Size(), 4);
  }
  {
    TFileStream f(name, fmOpenReadWrite);
    f.Seek(0, soEnd);
    f.WriteBuffer(QByteArray("ab"));
  }
  EXPECT_EQ(ReadFileBytes(name), QByteArray("0123ab"));
  {
    TFileStream f(name, fmOpenRead);
    // On a read-only handle Write reports 0 bytes, and WriteBuffer turns that short write into
    // EWriteError.
    EXPECT_EQ(f.Write("x", 1), 0);  // read-only handle
    EXPECT_THROW(f.WriteBuffer(QByteArray("x")), EWriteError);
  }

  const QString missing = Temp("none.txt");
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    // Only the head of the message is fixed: the quoted path, then a period and a space.
    EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + missing + "\". "))
        << e.Message().toStdString();
  }
  try {
    TFileStream f(Temp("no/such/folder.txt"), fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith("Cannot create file \"")) << e.Message().toStdString();
  }
  EXPECT_THROW(TFileStream(testsupport::TempFolder(), fmOpenRead), EFOpenError);  // a folder
}

TEST(FileStream, ExclusiveShareLocksOutOthersAndCreateKeepsContent) {
  const QString name = Temp("locked.txt");
  WriteFileAtomically(name, "keep");
  TFileStream holder(name, fmOpenReadWrite | fmShareExclusive);
  // While an exclusive holder is open, both a read open and a create are refused. The refused
  // create must not have truncated the file.
  EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
  EXPECT_THROW(TFileStream(name, fmCreate | fmShareExclusive), EFCreateError);
  EXPECT_EQ(ReadFileBytes(name), QByteArray("keep"));  // not truncated by the refused create
  // The test expects a reader that denies nothing to open and see all 4 bytes while the holder is
  // still open.
  TFileStream reader(name, fmOpenRead | fmShareDenyNone);
  EXPECT_EQ(reader.Size(), 4);
}

TEST(FileStream, AtomicWriteKeepsPermissionsAndLeavesNoTemporaries) {
  const QString folder = testsupport::TempFolder();
  const QString name = folder + "/secret.ini";
  // The third argument is the mode of a newly created file, and stat confirms it is 0600.
  WriteFileAtomically(name, "one", 0600);
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::chmod(QFile::encodeName(name).constData(), 0640);
  // Rewriting an existing file without a mode keeps the 0640 it was given by chmod.
  WriteFileAtomically(name, "two");
  ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFileBytes(name), QByteArray("two"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"secret.ini"});  // no temporaries left

  // AppendFileBytes extends an existing file or creates a missing one with the given mode. A
  // missing folder throws EFOpenError here, where WriteFileAtomically throws EFCreateError.
  AppendFileBytes(name, "+3");
  AppendFileBytes(folder + "/new.log", "line\r\n", 0600);
  EXPECT_EQ(ReadFileBytes(name), QByteArray("two+3"));
  EXPECT_EQ(ReadFileBytes(folder + "/new.log"), QByteArray("line\r\n"));
  EXPECT_THROW(AppendFileBytes(folder + "/none/x.log", "x"), EFOpenError);
  WriteFileAtomically(name, "two");

  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(m.Bytes(), QByteArray("two"));
  EXPECT_THROW(m.LoadFromFile(folder + "/missing"), EFOpenError);
  EXPECT_THROW(WriteFileAtomically(folder + "/none/x", "x"), EFCreateError);
}

// A file written piece by piece: the target keeps its old content until Commit, an abandoned
// writer leaves nothing behind, and the target's permissions and links survive.
TEST(ReplacingFile, TheTargetChangesOnlyOnCommit) {
  const QString folder = testsupport::TempFolder();
  const QString name = folder + "/report.txt";
  WriteFileAtomically(name, "old");
  ::chmod(QFile::encodeName(name).constData(), 0640);
  {
    TReplacingFile f(name);
    // Open(false) starts from empty content; even after a flush the target still reads "old".
    ASSERT_TRUE(f.Open(false));
    f.Device().write("new, never committed");
    f.Device().flush();
    EXPECT_EQ(ReadFileBytes(name), QByteArray("old"));
  }
  // Leaving scope without Commit keeps the target. The listing includes hidden files, so no
  // temporary of any name may remain.
  EXPECT_EQ(ReadFileBytes(name), QByteArray("old"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});
  {
    TReplacingFile f(name);
    // Open(true) starts from the target's content, so the written "+new" ends up appended to
    // "old".
    ASSERT_TRUE(f.Open(true));
    f.Device().write("+new");
    ASSERT_TRUE(f.Commit()) << f.ErrorString().toStdString();
  }
  EXPECT_EQ(ReadFileBytes(name), QByteArray("old+new"));
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});

  // Through a symbolic link the file it points to is replaced; the link stays.
  ASSERT_TRUE(QFile::link(name, folder + "/link.txt"));
  // Writing through the link name replaces the file the link points to and leaves the link itself
  // a symbolic link.
  TReplacingFile viaLink(folder + "/link.txt");
  ASSERT_TRUE(viaLink.Open(false));
  viaLink.Device().write("via link");
  ASSERT_TRUE(viaLink.Commit());
  EXPECT_TRUE(QFileInfo(folder + "/link.txt").isSymLink());
  EXPECT_EQ(ReadFileBytes(name), QByteArray("via link"));

  // A folder makes Open fail with EISDIR in errno and a missing parent with ENOENT. Commit after a
  // failed Open returns false.
  TReplacingFile dir(folder);
  EXPECT_FALSE(dir.Open(false));
  EXPECT_EQ(errno, EISDIR);
  TReplacingFile missing(folder + "/none/x.txt");
  EXPECT_FALSE(missing.Open(false));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(missing.Commit());
}

namespace {

// A process id that ran and ended.
pid_t DeadPid() {
  // Forks a child that exits at once and reaps it with waitpid, so the returned pid names a
  // process that has ended.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

}  // namespace

// A writer killed before Commit leaves the old target and nothing else; temporaries that
// writers of dead processes left by name are removed by the next writer, those of a running
// process and other files are not.
TEST(ReplacingFile, AKilledWriterLeavesNothingBehind) {
  const QString folder = testsupport::TempFolder();
  const QString name = folder + "/report.txt";
  WriteFileAtomically(name, "old");
  // The child writes 65536 bytes (1 << 16) and kills itself with SIGKILL, so no destructor or
  // Commit runs.
  const pid_t child = ::fork();
  if (child == 0) {
    TReplacingFile f(name);
    if (f.Open(false)) {
      f.Device().write(QByteArray(1 << 16, 'x'));
      f.Device().flush();
    }
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFileBytes(name), QByteArray("old"));
  // Even though the killed writer never cleaned up, only report.txt may be listed.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});

  // Temporaries are named after the target, then ".tmp-", a pid and a number. The dead one takes
  // the pid from DeadPid; the running one takes getppid(), the parent of this test process, which
  // is still alive.
  const QString dead = QStringLiteral("report.txt.tmp-%1-3").arg(DeadPid());
  const QString running = QStringLiteral("report.txt.tmp-%1-0").arg(::getppid());
  for (const QString& f : {dead, running, QStringLiteral("report.txt.tmp-notes")})
    WriteFileAtomically(folder + '/' + f, "part");
  // This write to report.txt must remove only the dead process's temporary. The running one and
  // report.txt.tmp-notes, which carries no pid, stay.
  WriteFileAtomically(name, "new");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"report.txt", running, "report.txt.tmp-notes"}));
  EXPECT_EQ(ReadFileBytes(name), QByteArray("new"));
}
