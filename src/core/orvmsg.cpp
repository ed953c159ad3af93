/*
 * Shows the program's message boxes and writes each one, with its flags and the user's answer, as
 * a line in a log file; it also routes the debug trace and rewrites database error texts for the
 * user. The log state lives in one function-local TLog. The first WriteLog chooses the file
 * through ChooseLogFile, and each line is then one open-write-close through AppendLine; any
 * failure turns logging off until ResetLog. MsgBox is the path every Ask and Show helper takes: it
 * shows the box through DialogService, then logs it. ShowException and ShowDBError switch the
 * trace hook to DebugLog, so DebugTrace lines go to the same log from then on, and Initialize
 * installs the application's exception box and the login prompt.
 */
#include "orvmsg.h"

#include "core/orvcls.h"
#include "platform/data/zconnection.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringfuncs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvmsg {

namespace {

// Age in days past which the log file is truncated instead of appended to. The file name holds
// only the day of the month, so a name comes back each month. Example: on the 14th, an
// OrvLog14.Log last written a month earlier is about 30 days old and is started afresh, while one
// written today is appended to.
constexpr double kLogRewriteDays = 5;

// NotChosen until the first write; Off when no folder is known or a write failed, and it stays Off
// until ResetLog.
enum class TLogState { NotChosen, Chosen, Off };

struct TLog {
  TLogState State = TLogState::NotChosen;
  QString FolderOverride;
  QString FileName;
  // The moment the file was chosen; AppendLine measures the file's age against this, not against
  // the current time.
  TDateTime Day = 0;
};

TLog& Log() {
  static TLog log;
  return log;
}

void NoTrace(const QString&) {}

// Every DebugTrace call goes through this hook: the no-op by default, DebugLog once the trace is
// enabled.
TDebugTraceProc gTraceHook = &NoTrace;

// Chooses the file at the first write of the process; false when nothing is to be logged.
bool ChooseLogFile(TLog& log) {
  if (log.State == TLogState::Chosen) return true;
  if (log.State == TLogState::Off) return false;
  // An empty override means the system temp folder.
  const QString folder = log.FolderOverride.isEmpty() ? GetTempDir() : log.FolderOverride;
  if (folder.isEmpty()) {
    log.State = TLogState::Off;
    return false;
  }
  log.Day = Now();
  log.FileName = IncludeTrailingPathDelimiter(folder) + QStringLiteral("OrvLog") +
                 FormatDateTime(QStringLiteral("dd"), log.Day) + QStringLiteral(".Log");
  log.State = TLogState::Chosen;
  return true;
}

// One open-write-close; false on any failure. A file written within the last days is
// appended to, an older one (the same day of an earlier month) started afresh.
bool AppendLine(const TLog& log, const QByteArray& line) {
  TDateTime age = 0;
  // A missing file (FileAge false) is created with truncation; appending happens only when the
  // existing file is younger than kLogRewriteDays.
  const bool append = FileAge(log.FileName, age) && log.Day - age < kLogRewriteDays;
  const QByteArray path = log.FileName.toLocal8Bit();
  // With O_NOFOLLOW, open fails when the path is a symbolic link, and the caller then switches
  // logging off.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.constData(), flags, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  (void)::fchmod(fd, S_IRUSR | S_IWUSR);  // an older file may have been made more open
  const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
  const bool closed = ::close(fd) == 0;
  // A short write counts as a failure, and so does a failed close.
  return written == line.size() && closed;
}

}  // namespace

QString QuestionCaption() { return QStringLiteral("Вопрос пользователю"); }
QString AttentionCaption() { return QStringLiteral("Внимание!"); }
QString WarningCaption() { return QStringLiteral("Предупреждение пользователю"); }

void WriteLog(const QString& text, const QString& caption, int flags, int result) {
  TLog& log = Log();
  try {
    if (!ChooseLogFile(log)) return;
    // Concatenated, not formatted: the text may hold "%" itself.
    const QString line =
        QLatin1Char('#') + QString::number(qint64(::getpid())) + QStringLiteral(". ") +
        FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz"), Now()) + QStringLiteral(" : ") +
        caption + QStringLiteral(" : ") + text + QStringLiteral(" (") + QString::number(flags) +
        QStringLiteral(" -> ") + QString::number(result) + QStringLiteral(")\n");
    // The line is converted by ToAnsi before writing; a failed write switches logging off for the
    // rest of the run.
    if (!AppendLine(log, ToAnsi(line))) log.State = TLogState::Off;
  } catch (...) {
    // A log must never break the box, the handler or the statement that wrote it.
    log.State = TLogState::Off;
  }
}

void DebugLog(const QString& text) { WriteLog(text, QStringLiteral("Debug"), 0, 0); }

int MsgBox(const QString& text, const QString& caption, int flags) {
  // The box is shown first, so the logged line carries the user's answer.
  const int result = DialogService().MessageBox(text, caption, flags);
  WriteLog(text, caption, flags, result);
  return result;
}

int AskYesNoCancel(const QString& text) {
  return MsgBox(text, QuestionCaption(), mbYesNoCancel | mbIconQuestion);
}

int AskYesNo(const QString& text) {
  return MsgBox(text, QuestionCaption(), mbYesNo | mbIconQuestion);
}

int ShowAttention(const QString& text) {
  return MsgBox(text, AttentionCaption(), mbOKOnly | mbIconExclamation);
}

int ShowWarning(const QString& text) {
  return MsgBox(text, WarningCaption(), mbOKOnly | mbIconExclamation);
}

int ShowException(const QString& message, const std::exception* error) {
  // With no error, no box is shown and 0 is returned.
  if (error == nullptr) return 0;
  const auto* own = dynamic_cast<const Exception*>(error);
  // The program's own Exception gives its Message; any other std::exception gives its what() text,
  // read as UTF-8.
  const QString text = own != nullptr ? own->Message() : QString::fromUtf8(error->what());
  // From here on, every DebugTrace is written to the log.
  EnableDebugTrace();
  return ShowAttention(TranslateDBError(message, text));
}

int ShowDBError(const QString& message, const QString& dbText) {
  if (dbText.isEmpty()) return 0;
  EnableDebugTrace();
  return ShowAttention(TranslateDBError(message, dbText));
}

QString TranslateDBError(const QString& message, const QString& dbText) {
  // With no database text, the message comes back untouched and the phrase replacements are not
  // applied.
  if (dbText.isEmpty()) return message;
  QString result;
  if (message.isEmpty()) {
    result = dbText;
  } else {
    // Pos counts from 1 and gives 0 when there is no colon.
    const qsizetype colon = Pos(QStringLiteral(":"), message);
    // With no colon, the database text goes on a new line. With a colon, the message is cut one
    // character past it and the database text follows after a space, so the rest of the message is
    // dropped.
    result = colon == 0 ? message + QStringLiteral("\r\n") + dbText
                        : Copy(message, 1, colon + 1) + QStringLiteral(" ") + dbText;
  }
  static const struct {
    const char16_t* phrase;
    const char16_t* replacement;
  } kPhrases[] = {
      {u"[Microsoft][ODBC SQL Server Driver][SQL Server]", u"Сервер БД: "},
      {u"[Microsoft][ODBC SQL Server Driver]", u"Сервер БД: "},
      {u"Timeout expired", u"Время ожидания истекло\r(возможно, задан слишком сложный запрос)"},
      {u"Lock request time out period exceeded",
       u"Время ожидания истекло\r(возможно, другой пользователь измененяет те же данные, что и "
       u"Вы)"},
      {u"Login failed for user", u"Отказано в доступе пользователю"},
      {u"[DBNETLIB]ConnectionWrite (send())",
       u"Ошибка связи, обратитесь к системному администратору"},
  };
  // Replacements run in table order over the whole result. The longer driver prefix comes before
  // its shorter form, which would otherwise match first and leave the remainder of the prefix in
  // the text.
  for (const auto& p : kPhrases)
    result = StringReplace(result, QString::fromUtf16(p.phrase), QString::fromUtf16(p.replacement));
  return result;
}

void DebugTrace(const QString& text) { gTraceHook(text); }

// A null hook means the no-op, so gTraceHook is never null.
void SetDebugTraceHook(TDebugTraceProc hook) { gTraceHook = hook != nullptr ? hook : &NoTrace; }

TDebugTraceProc DebugTraceHook() { return gTraceHook; }

void EnableDebugTrace() { gTraceHook = &DebugLog; }

// True only for DebugLog itself; a custom hook installed with SetDebugTraceHook reports false.
bool DebugTraceEnabled() { return gTraceHook == &DebugLog; }

void ApplyDebugParameter(IrParams& params) {
  // Value ignores the case of the parameter name, but only an exact "Y" enables the trace.
  if (params.Value(QStringLiteral("DEBUG")) == QLatin1String("Y")) EnableDebugTrace();
}

void Initialize() {
  // Start-up turns off any trace that was enabled earlier.
  gTraceHook = &NoTrace;
  // Errors that reach the application's default handling show as the program's own box.
  TApplication::SetDefaultExceptionShower([](const Exception& e) { ShowException(QString(), &e); });
  // A connection text with the password "?" asks the user when the connection opens.
  SetLoginPromptHook([](TZConnection& c, QString& user, QString& password) {
    // The hook returns the dialog's result, and the prompt's caption names the connection's
    // database.
    return DialogService().Login(QStringLiteral("Подключение: ") + c.Database(), user, password);
  });
}

int ReportFatalError(const std::exception& error) {
  try {
    ShowException(QString(), &error);
  } catch (...) {
    // The exit code matters more than the box.
  }
  // 1 is returned even when showing the box threw.
  return 1;
}

QString LogFileName() {
  const TLog& log = Log();
  // Empty before the first write has chosen a file, and empty again once logging is off.
  return log.State == TLogState::Chosen ? log.FileName : QString();
}

void ResetLog(const QString& folder) {
  TLog& log = Log();
  // Returns to NotChosen, so the next write chooses a file anew in the given folder, or in the
  // temp folder when the folder is empty.
  log = TLog();
  log.FolderOverride = folder;
}

}  // namespace orvmsg
