// File keys: write texts and variables to files, delete and copy files by masks. The folder
// keys report through LastErrText and never stop the run.
#include "platform/rtl/fileutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/routines.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"
#include "reports/run/keys_arguments_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

using orvReps_KeyArgs::Arg;

// KeyCopyFiles names at most this many failed files in LastErrText and then adds a single "..."
// line. For example, five failures list three names and one ellipsis line, while the count in the
// message still says 5.
constexpr int NamedCopyFailures = 3;

// Environment names expanded; both "/" and "\\" separate folders.
QString Expanded(QString s) {
  // ExpandEnvVars rewrites its argument in place, which is why s is taken by value and returned.
  orvReps_Lib::ExpandEnvVars(s);
  return s.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void SetLastErr(TRepsRun& run, const QString& text) {
  // An empty text clears the error, so a key that succeeds leaves LastErrText empty.
  run.Pars->Defs.SetDef(QStringLiteral("LastErrText"), text, dkSystem, true);
}

// Splits at the first "|": the head, and the trimmed tail or "" when there is no bar.
std::pair<QString, QString> AtBar(const QString& s) {
  // Only the tail is trimmed: "C:/tmp | del" gives {"C:/tmp ", "del"}, and "C:/tmp" gives
  // {"C:/tmp", ""}.
  const int bar = s.indexOf(QLatin1Char('|'));
  if (bar < 0) return {s, QString()};
  return {s.left(bar), s.mid(bar + 1).trimmed()};
}

void KeySaveToFile(TRepsRun& run) {
  // The name is read in its own statement because C++ leaves the order of evaluation of call
  // arguments unspecified; the file name must be taken before the text.
  const QString name = Arg(run);
  orvReps_Lib::SaveStrToFile(name, Arg(run));
}

void KeySaveVarToFile(TRepsRun& run) {
  const QString name = Arg(run);
  QString var;
  // The second argument is read raw, as the name of a variable rather than its value. An unknown
  // variable writes an empty string to the file.
  run.NextRawArg(var);
  const TDef* def = run.Pars->Defs.FindDef(var);
  orvReps_Lib::SaveStrToFile(name, def ? def->Value : QString());
}

void KeyDeleteFiles(TRepsRun& run) {
  const auto [rawFolder, word] = AtBar(Arg(run));
  const QString folder = Expanded(rawFolder);
  const auto [fileMask, folderMask] = AtBar(Arg(run));
  // The word is upper-cased before comparing, so "del" and "Del" also ask for the folders to be
  // removed.
  const bool removeFolder = orvReps_Lib::UpperCase(word) == QLatin1String("DEL");
  bool ok = true;
  // A folder that does not exist leaves ok true, so nothing is deleted and no error is recorded.
  if (DirectoryExists(folder))
    ok = orvReps_Lib::DeleteFiles(folder, fileMask, folderMask, removeFolder);
  SetLastErr(run, ok ? QString() : QStringLiteral("Были удалены не все файлы или каталоги"));
}

void KeyCopyFiles(TRepsRun& run) {
  // The error is cleared first so that the early return on an empty source or target leaves
  // LastErrText empty.
  SetLastErr(run, QString());
  const QString source = Expanded(Arg(run));
  const QString target = Expanded(Arg(run));
  if (source.isEmpty() || target.isEmpty()) return;
  const QString from = IncludeTrailingPathDelimiter(ExtractFilePath(source));
  const QString to = IncludeTrailingPathDelimiter(target);
  if (!DirectoryExists(from) || !DirectoryExists(to)) {
    SetLastErr(run,
               QStringLiteral("Ошибка копирования. Заданы не существующие исходные или конечные "
                              "каталоги."));
    return;
  }
  const QString mask = ExtractFileName(source);
  QString failedNames;
  int failed = 0;
  const QStringList names =
      QDir(from).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names) {
    if (!MatchesMask(name, mask)) continue;
    const QString dest = to + name;
    // QFile::copy does not overwrite an existing file, so the old target is removed before the
    // copy.
    if (QFileInfo(dest).isFile()) QFile::remove(dest);
    if (QFile::copy(from + name, dest)) continue;
    ++failed;
    if (failed <= NamedCopyFailures)
      failedNames += QStringLiteral("\r\nфайл: ") + name;
    else if (failed == NamedCopyFailures + 1)
      failedNames += QStringLiteral("\r\n...");
  }
  if (failed > 0)
    SetLastErr(run, QStringLiteral("Некоторые файлы скопировались некорректно. Количество таких "
                                   "файлов: %1.%2")
                        .arg(failed)
                        .arg(failedNames));
}

const TKeyBinding kBindings[] = {
    {"SAVETOFILE", KeySaveToFile, nullptr},
    {"SAVEVARTOFILE", KeySaveVarToFile, nullptr},
    {"DELETEFILES", KeyDeleteFiles, nullptr},
    {"COPYFILES", KeyCopyFiles, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

std::span<const TKeyBinding> FileBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
