// orvform reads a form, a frame or a data module root: the root's kind follows its class name
// unless --root names it, and a frame is drawn at its own size.
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

struct Outcome {
  int exitCode = -1;
  QString out, err;
};

// Names in unset are removed from the environment, to run as outside a desktop session. A crash
// reports exit code -1.
Outcome RunOrvform(const QStringList& args, const QStringList& unset = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (const QString& name : unset) env.remove(name);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORVFORM_BIN), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// Width and height from a PNG file's header; {0, 0} when it is not one.
std::pair<int, int> PngSize(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {0, 0};
  const QByteArray h = f.read(24);
  if (h.size() < 24 || !h.startsWith("\x89PNG\r\n\x1a\n")) return {0, 0};
  // PNG integers are big-endian. The first chunk follows the 8-byte signature with a 4-byte length
  // and a 4-byte type, so the width sits at offset 16 and the height at 20.
  auto be32 = [&](int at) {
    return int((uchar(h[at]) << 24) | (uchar(h[at + 1]) << 16) | (uchar(h[at + 2]) << 8) |
               uchar(h[at + 3]));
  };
  return {be32(16), be32(20)};
}

// Two spaces of indent per nesting level, then the position x,y and the size wxh. The frame's
// 300x120 is also the size the drawing test expects of its PNG.
const char kFrameListing[] =
    "FrameOrders: TFrame 0,0 300x120\n"
    "  Title: TLabel 8,8 60x13\n"
    "  Buttons: TPanel 0,80 300x40\n"
    "    Refresh: TButton 8,8 75x25\n";

TEST(Orvform, ReadsFormsFramesAndDataModules) {
  struct Case {
    const char* file;
    QStringList options;
    const char* listing;
  };
  // Frame and module files are read once with the root kind taken from the class and once with
  // --root naming the same kind, and both must give the same listing. Only the start of the output
  // is compared, so the form case checks just its root line.
  const Case cases[] = {
      {"form.txt", {}, "OrderForm: TForm"},
      {"frame.txt", {}, kFrameListing},
      {"frame.txt", {"--root", "frame"}, kFrameListing},
      {"module.txt", {}, "DataModuleMain: TDataModule\nTicker: TTimer\n"},
      {"module.txt", {"--root", "module"}, "DataModuleMain: TDataModule\nTicker: TTimer\n"},
  };
  for (const Case& c : cases) {
    const Outcome r =
        RunOrvform(QStringList{testsupport::DataFile(QString::fromUtf8(c.file))} + c.options);
    EXPECT_EQ(r.exitCode, 0) << c.file << ": " << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QString::fromUtf8(c.listing))) << c.file << ":\n"
                                                                << r.out.toStdString();
  }
}

// Outside a desktop session (no XDG_RUNTIME_DIR) the tool says nothing of it; a real warning
// still reaches stderr.
TEST(Orvform, QuietWithoutADesktopSessionButNotSilenced) {
  const QString form = testsupport::DataFile(QStringLiteral("form.txt"));
  // First run: without XDG_RUNTIME_DIR and on the offscreen platform, stderr must stay empty.
  const Outcome quiet = RunOrvform({form}, {QStringLiteral("XDG_RUNTIME_DIR")});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, QString());
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  // Second run: a platform that does not exist must still be reported. This shows the quiet first
  // run did not come from discarding all of stderr.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORVFORM_BIN), {form});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("no-such-platform"))) << err.toStdString();
  EXPECT_FALSE(err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << err.toStdString();
}

TEST(Orvform, DrawsAFrameAtItsSizeAndRefusesToDrawADataModule) {
  const QString png = testsupport::TempFolder() + QStringLiteral("/frame.png");
  Outcome r = RunOrvform({testsupport::DataFile(QStringLiteral("frame.txt")), "--png", png});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The image must have the frame's own size from its listing.
  EXPECT_EQ(PngSize(png), std::make_pair(300, 120));

  const QString form = testsupport::TempFolder() + QStringLiteral("/form.png");
  r = RunOrvform({testsupport::DataFile(QStringLiteral("form.txt")), "--png", form});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_GT(PngSize(form).first, 0);

  const QString module = testsupport::TempFolder() + QStringLiteral("/module.png");
  r = RunOrvform({testsupport::DataFile(QStringLiteral("module.txt")), "--png", module});
  // Exit 1, not the usage error 2: the arguments are valid, but a data module has nothing to draw.
  // No file may be left behind.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("nothing to draw"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(module));
}

TEST(Orvform, ABadRootKindIsAUsageError) {
  const Outcome r =
      RunOrvform({testsupport::DataFile(QStringLiteral("frame.txt")), "--root", "dialog"});
  // A root kind outside the three is refused like any other bad argument, with the usage exit
  // code.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("--root takes form, frame or module")));
}

}  // namespace
