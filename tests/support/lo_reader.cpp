/*
 * Converts documents with LibreOffice run headless and reads what it writes: Convert starts
 * soffice with a profile of this process and a C locale, waits for it, and returns the files that
 * appeared in the output folder; SheetsAsCsv asks for every sheet as CSV. ReadCsv parses those
 * files into rows of cells, and ToMM turns a length with a unit into millimetres.
 */
#include "support/lo_reader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QUrl>

namespace lotest {

QStringList Convert(const QString& file, const QString& filter, const QString& outDir,
                    QString* why) {
  // The profile lives next to the test program, in the build tree.
  const QString profile = QCoreApplication::applicationDirPath() +
                          QStringLiteral("/lo-profile-%1").arg(QCoreApplication::applicationPid());
  // Files already in outDir are listed first, so only files the conversion added are returned.
  const QStringList before = QDir(outDir).entryList(QDir::Files);
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The reader's own locale must not decide how numbers read back (a Russian one writes decimal
  // commas): what is tested is the file.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("soffice"),
          {QStringLiteral("--headless"), QStringLiteral("--norestore"),
           QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
           QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir, file});
  // Waits up to 180000 ms, three minutes; on a timeout no file is returned, though the converter's
  // output still reaches why.
  const bool done = p.waitForFinished(180000);
  const QString said = QString::fromUtf8(p.readAll());
  if (why) *why = said;
  QStringList made;
  if (!done) return made;
  // New files come back sorted by name.
  for (const QString& f : QDir(outDir).entryList(QDir::Files, QDir::Name))
    if (!before.contains(f)) made << QDir(outDir).filePath(f);
  return made;
}

QStringList SheetsAsCsv(const QString& file, const QString& outDir, QString* why) {
  // Comma, double quote, UTF-8, from line 1; the last token -1 writes every sheet.
  return Convert(file,
                 QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,"
                                "false,false,-1"),
                 outDir, why);
}

// A doubled quote inside quotes is one quote, commas outside quotes split cells, LF ends a row and
// CR is dropped outside quotes; e.g. a,"b""c" then LF gives one row ["a", "b\"c"]. A file that
// cannot be opened gives no rows.
QList<QStringList> ReadCsv(const QString& file) {
  QFile f(file);
  QList<QStringList> rows;
  if (!f.open(QIODevice::ReadOnly)) return rows;
  const QString text = QString::fromUtf8(f.readAll());
  QStringList row;
  QString cell;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') cell += c, ++i;
      else if (c == u'"') quoted = false;
      else cell += c;
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      row << cell;
      cell.clear();
    } else if (c == u'\n') {
      row << cell;
      rows << row;
      row.clear();
      cell.clear();
    } else if (c != u'\r') {
      cell += c;
    }
  }
  // A last line without a line break is still added; a file ending in LF adds no empty row.
  if (!cell.isEmpty() || !row.isEmpty()) rows << (row << cell);
  return rows;
}

// The number before the unit is scaled, e.g. "2.5cm" gives 25 and "72pt" gives 25.4; a text with
// no listed unit gives -1.
double ToMM(const QString& length) {
  static const struct {
    const char* unit;
    double mm;
  } units[] = {{"in", 25.4}, {"cm", 10}, {"mm", 1}, {"pt", 25.4 / 72}};
  for (const auto& u : units)
    if (length.endsWith(QLatin1String(u.unit)))
      return length.chopped(int(strlen(u.unit))).toDouble() * u.mm;
  return -1;
}

}  // namespace lotest
