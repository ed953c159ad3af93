// A failed write says why in the system's words, in the language of the running locale: a
// full device, and a write cut short part-way (here by the file size limit), where Qt itself
// knows no cause.
#include "platform/rtl/ioerror.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/replacingfile.h"
#include "platform/rtl/streams.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>

namespace {

// The size limit for this process's files while it lives; past it a write stops short and
// the next one fails with EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = SIG_DFL;
};

QString Os(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

TEST(IoErrorText, AFailedWriteNamesItsCause) {
  const QByteArray bytes(64 * 1024, 'x');
  const QString cut = testsupport::TempFolder() + "/cut.txt";
  struct Case {
    const char* what;
    std::function<QString()> write;  // the text the failure gives
    int error;
  } cases[] = {
      {"a full device",
       [&] {
         QFile f("/dev/full");
         EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         EXPECT_NE(f.write(bytes), bytes.size());
         return IoErrorText(f, errno);
       },
       ENOSPC},
      {"a write cut short",
       [&] {
         FileSizeLimit limit(4096);
         QFile f(cut);
         EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         EXPECT_NE(f.write(bytes), bytes.size());
         return IoErrorText(f, errno);
       },
       EFBIG},
      {"a file replaced when complete",
       [&] {
         FileSizeLimit limit(4096);
         try {
           WriteFileAtomically(cut, bytes, 0644);
         } catch (const Exception& e) {
           return e.Message();
         }
         return QString();
       },
       EFBIG},
      {"its commit",
       [&] {
         FileSizeLimit limit(4096);
         TReplacingFile f(cut);
         EXPECT_TRUE(f.Open(false));
         f.Device().write(bytes.left(8000));  // buffered: the disk sees it at the commit
         EXPECT_FALSE(f.Commit());
         return f.ErrorString();
       },
       EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = c.write();
    EXPECT_TRUE(text.endsWith(Os(c.error))) << text.toStdString();
  }
  // A failure Qt explains is told by its cause, not by a stale error number, and in the
  // system's words of the user's language (Qt's own for it are English in every locale).
  QFile missing(testsupport::TempFolder() + "/no/such/file.txt");
  EXPECT_FALSE(missing.open(QIODevice::WriteOnly));
  EXPECT_EQ(IoErrorText(missing, ENOSPC), Os(ENOENT));
}
