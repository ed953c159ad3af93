#include "messages.h"

#include "core/root_environment.h"
#include "platform/data/dbdriver.h"
#include "platform/data/zconnection.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringfuncs.h"

#include <QtCore/QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvmsg {

namespace {

constexpr double kLogRewriteDays = 5;

enum class TLogState { NotChosen, Chosen, Off };

struct TLog {
  TLogState State = TLogState::NotChosen;
  QString FolderOverride;
  QString FileName;
  TDateTime Day = 0;
};

TLog& Log() {
  static TLog log;
  return log;
}

void NoTrace(const QString&) {}

TDebugTraceProc gTraceHook = &NoTrace;

// Chooses the file at the first write of the process; false when nothing is to be logged.
bool ChooseLogFile(TLog& log) {
  if (log.State == TLogState::Chosen) return true;
  if (log.State == TLogState::Off) return false;
  QString folder = log.FolderOverride;
  if (folder.isEmpty()) {
    // A folder of the user's own: in a shared /tmp the first user's file, or a file or link
    // another user planted, would leave the others without a log or write theirs elsewhere.
    folder = GetTempDir() + QStringLiteral("OrvLog-") + QString::number(::geteuid());
    if (PreparePrivateFolder(folder) != TPrivateFolder::Ready) {
      log.State = TLogState::Off;
      return false;
    }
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
  const bool append = FileAge(log.FileName, age) && log.Day - age < kLogRewriteDays;
  const QByteArray path = log.FileName.toLocal8Bit();
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.constData(), flags, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  (void)::fchmod(fd, S_IRUSR | S_IWUSR);  // an older file may have been made more open
  const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
  const bool closed = ::close(fd) == 0;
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
    if (!AppendLine(log, ToAnsi(line))) log.State = TLogState::Off;
  } catch (...) {
    // A log must never break the box, the handler or the statement that wrote it.
    log.State = TLogState::Off;
  }
}

void DebugLog(const QString& text) { WriteLog(text, QStringLiteral("Debug"), 0, 0); }

int MsgBox(const QString& text, const QString& caption, int flags) {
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
  if (error == nullptr) return 0;
  const QString text = ErrorText(*error);
  EnableDebugTrace();
  return ShowAttention(TranslateDBError(message, text));
}

QString ErrorText(const std::exception& error) {
  if (const auto* db = dynamic_cast<const EDbError*>(&error)) return DbErrorText(*db);
  const auto* own = dynamic_cast<const Exception*>(&error);
  return own != nullptr ? own->Message() : QString::fromUtf8(error.what());
}

namespace {

const char16_t kLinkText[] = u"Ошибка связи, обратитесь к системному администратору";
const char16_t kLockText[] =
    u"Время ожидания истекло\r(возможно, другой пользователь измененяет те же данные, что и Вы)";

// The object a constraint's failure names, as " (ограничение C таблицы T)".
QString ConstraintOf(const EDbError& e) {
  if (e.Constraint.isEmpty())
    return e.Table.isEmpty() ? QString() : QStringLiteral(" (таблица ") + e.Table + u')';
  return QStringLiteral(" (ограничение ") + e.Constraint +
         (e.Table.isEmpty() ? QString() : QStringLiteral(" таблицы ") + e.Table) + u')';
}

// The text for the server's code; empty for a code the program has no words of its own for.
QString StateText(const EDbError& e) {
  const QString& s = e.SqlState;
  if (s == QLatin1String("28P01") || s == QLatin1String("28000"))
    return e.User.isEmpty()
               ? QStringLiteral("Сервер БД: Отказано в доступе")
               : QStringLiteral("Сервер БД: Отказано в доступе пользователю \"") + e.User + u'"';
  if (s == QLatin1String("53300"))
    return QStringLiteral(
        "Сервер БД: Нет свободных подключений: все заняты другими сеансами. Повторите попытку "
        "позже или обратитесь к системному администратору");
  if (s == QLatin1String("57P01"))
    return QStringLiteral("Соединение прервано администратором сервера БД");
  if (s == QLatin1String("40P01") || s == QLatin1String("55P03"))
    return QString::fromUtf16(kLockText);
  // Two sessions at once: the first one's row stands, the second's change is not saved.
  if (s == QLatin1String("23505"))
    return QStringLiteral(
               "Такая запись уже есть: её сохранили раньше, возможно, другой пользователь в это же "
               "время. Изменения не сохранены") +
           ConstraintOf(e);
  if (s == QLatin1String("23503"))
    return QStringLiteral(
               "Связанной записи нет или она ещё используется: возможно, другой пользователь "
               "только что удалил или изменил её. Изменения не сохранены") +
           ConstraintOf(e);
  return {};
}

}  // namespace

QString DbErrorText(const EDbError& e) {
  QString text = StateText(e);
  switch (e.Fault) {
    case EDbError::fNoPassword:
      return QStringLiteral("Сервер БД: Отказано в доступе: пароль не указан");
    case EDbError::fNoServer:
      return QStringLiteral(
          "Сервер БД недоступен: нет связи с сервером, обратитесь к системному администратору");
    case EDbError::fLinkLost:
      return text.isEmpty() ? QString::fromUtf16(kLinkText)
                            : text + u'\r' + QString::fromUtf16(kLinkText);
    case EDbError::fStatement: break;
  }
  if (!text.isEmpty()) return text;
  // A login the server refused for a reason without words here: the server's own.
  if (!e.User.isEmpty()) return QStringLiteral("Сервер БД: ") + e.Message();
  return e.Message();
}

int ShowDBError(const QString& message, const QString& dbText) {
  if (dbText.isEmpty()) return 0;
  EnableDebugTrace();
  return ShowAttention(TranslateDBError(message, dbText));
}

QString TranslateDBError(const QString& message, const QString& dbText) {
  if (dbText.isEmpty()) return message;
  QString result;
  if (message.isEmpty()) {
    result = dbText;
  } else {
    const qsizetype colon = Pos(QStringLiteral(":"), message);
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
  for (const auto& p : kPhrases)
    result = StringReplace(result, QString::fromUtf16(p.phrase), QString::fromUtf16(p.replacement));
  // PostgreSQL's texts for the same situations. Names and values inside them vary, so each
  // phrase is a pattern whose parts %1, %2, %3 the replacement takes over; the first
  // occurrence is replaced, as above.
  static const struct {
    const char16_t* pattern;
    const char16_t* replacement;
  } kServerPhrases[] = {
      {uR"re(connection to server (?:on socket "[^"]*"|at "[^"]*"(?: \([^)]*\))?, port \d+) failed: (?:FATAL:\s+)?)re",
       u"Сервер БД: "},
      {uR"re(password authentication failed for user)re", u"Отказано в доступе пользователю"},
      {uR"re(fe_sendauth: no password supplied)re", u"Отказано в доступе: пароль не указан"},
      {uR"re((?:FATAL:\s+)?terminating connection due to administrator command\s*)re",
       u"Соединение прервано администратором сервера БД\r"},
      // The server's sessions are all taken (max_connections, less the superuser's reserve).
      {uR"re((?:FATAL:\s+)?(?:sorry, too many clients already|remaining connection slots are reserved for[^\n]*))re",
       u"Нет свободных подключений: все заняты другими сеансами. Повторите попытку позже или "
       u"обратитесь к системному администратору"},
      // A user's own share of the sessions taken (the role's connection limit).
      {uR"re((?:FATAL:\s+)?too many connections for role "([^"]*)")re",
       u"Пользователь %1 уже занял все свои подключения к серверу БД: закройте лишние окна "
       u"программы или повторите попытку позже"},
      // The bounds of a user's statement and transaction.
      {uR"re(canceling statement due to statement timeout)re",
       u"Запрос выполнялся слишком долго и прерван сервером БД: сузьте условия отбора"},
      {uR"re(temporary file size exceeds temp_file_limit \((\d+)kB\))re",
       u"Запросу не хватило временного места на сервере БД (предел %1 КБ), он прерван: сузьте "
       u"условия отбора"},
      {uR"re((?:FATAL:\s+)?terminating connection due to idle-in-transaction timeout)re",
       u"Соединение прервано сервером БД: транзакция слишком долго оставалась незавершённой, "
       u"изменения не сохранены"},
      {uR"re(server closed the connection unexpectedly(?:\s+This probably means[^.]*\.)?)re",
       u"Ошибка связи, обратитесь к системному администратору"},
      {uR"re(no connection to the server|could not (?:send data to|receive data from) server[^\n]*)re",
       u"Ошибка связи, обратитесь к системному администратору"},
      {uR"re(duplicate key value violates unique constraint "([^"]*)")re",
       u"Такая запись уже есть (ограничение уникальности %1)"},
      {uR"re(Key \((.*)\)=\((.*)\) already exists\.)re", u"Значение (%2) поля (%1) уже занято."},
      {uR"re(insert or update on table "([^"]*)" violates foreign key constraint "([^"]*)")re",
       u"Запись таблицы %1 ссылается на несуществующую (ограничение %2)"},
      {uR"re(Key \((.*)\)=\((.*)\) is not present in table "([^"]*)"\.)re",
       u"В таблице %3 нет записи с (%1) = (%2)."},
      {uR"re(update or delete on table "([^"]*)" violates foreign key constraint "([^"]*)" on table "([^"]*)")re",
       u"Запись таблицы %1 используется в таблице %3 и не может быть удалена или изменена "
       u"(ограничение %2)"},
      {uR"re(Key \((.*)\)=\((.*)\) is still referenced from table "([^"]*)"\.)re",
       u"На запись (%1) = (%2) ссылается таблица %3."},
      {uR"re(null value in column "([^"]*)" of relation "([^"]*)" violates not-null constraint)re",
       u"Не заполнено обязательное поле %1 (таблица %2)"},
      {uR"re(new row for relation "([^"]*)" violates check constraint "([^"]*)")re",
       u"Значение не прошло проверку %2 (таблица %1)"},
      {uR"re(Failing row contains)re", u"Запись"},
      // Two users waiting for each other's rows: the server gives up one change, as a
      // time-out would, and says so in its own words with its process numbers.
      {uR"re(deadlock detected(?:\nProcess \d+ waits for [^\n]*)*)re"
       uR"re((?:\nSee server log for query details\.)?)re",
       u"Время ожидания истекло\r(возможно, другой пользователь измененяет те же данные, что и "
       u"Вы)"},
      {uR"re(canceling statement due to lock timeout)re",
       u"Время ожидания истекло\r(возможно, другой пользователь измененяет те же данные, что и "
       u"Вы)"},
      // The driver's own words for a save the server did not commit.
      {uR"re(The transaction had failed and was rolled back; nothing was committed)re",
       u"Транзакция прервана ошибкой и отменена: изменения не сохранены"},
      {uR"re(The server rolled the transaction back instead of committing it)re",
       u"Сервер БД отменил транзакцию вместо её завершения: изменения не сохранены"},
      {uR"re(A cursor of its own needs a session outside transactions)re",
       u"Список нельзя читать частями внутри незавершённой транзакции"},
      {uR"re(cursor "[^"]*" does not exist)re",
       u"Соединение с сервером БД было восстановлено, список прочитан не полностью: обновите его"},
  };
  for (const auto& p : kServerPhrases) {
    const QRegularExpression pattern(QString::fromUtf16(p.pattern));
    const QRegularExpressionMatch m = pattern.match(result);
    if (!m.hasMatch()) continue;
    // One pass, so that a value holding "%2" stays as it is.
    const QString text = QString::fromUtf16(p.replacement);
    QString replacement;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
        replacement += m.captured(text[++i].digitValue());
        continue;
      }
      replacement += text[i];
    }
    result.replace(m.capturedStart(), m.capturedLength(), replacement);
  }
  return result;
}

void DebugTrace(const QString& text) { gTraceHook(text); }

void SetDebugTraceHook(TDebugTraceProc hook) { gTraceHook = hook != nullptr ? hook : &NoTrace; }

TDebugTraceProc DebugTraceHook() { return gTraceHook; }

void EnableDebugTrace() { gTraceHook = &DebugLog; }

bool DebugTraceEnabled() { return gTraceHook == &DebugLog; }

bool DebugTraceHeard() { return gTraceHook != &NoTrace; }

void ApplyDebugParameter(IrParams& params) {
  if (params.Value(QStringLiteral("DEBUG")) == QLatin1String("Y")) EnableDebugTrace();
}

void Initialize() {
  gTraceHook = &NoTrace;
  // Errors that reach the application's default handling show as the program's own box.
  TApplication::SetDefaultExceptionShower([](const Exception& e) { ShowException(QString(), &e); });
  // A connection text with the password "?" asks the user when the connection opens.
  SetLoginPromptHook([](TZConnection& c, QString& user, QString& password) {
    return DialogService().Login(QStringLiteral("Подключение: ") + c.Database(), user, password);
  });
}

int ReportFatalError(const std::exception& error) {
  try {
    ShowException(QString(), &error);
  } catch (...) {
    // The exit code matters more than the box.
  }
  return 1;
}

QString LogFileName() {
  const TLog& log = Log();
  return log.State == TLogState::Chosen ? log.FileName : QString();
}

void ResetLog(const QString& folder) {
  TLog& log = Log();
  log = TLog();
  log.FolderOverride = folder;
}

}  // namespace orvmsg
