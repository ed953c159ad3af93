// Copy and paste of the data grid: tab-separated text, rows ended by CR LF, an optional line
// of titles, cells with TABs or line breaks quoted: the form spreadsheet programs read and
// write.
//
// A paste writes row by row into the list (rows posted stay posted, as with typing). A row
// that fails is cancelled whole and the error names its line and column; a paste never
// starts without the rights it needs, and a clipboard too long to paste at once is refused.
#include "controls/data_grid.h"
#include "controls/grid_input.h"

#include "core/admin_mode.h"
#include "core/root_environment.h"
#include "core/messages.h"
#include "db/access_registry.h"
#include "db/metadata_registry.h"
#include "db/field_classes.h"
#include "db/list_dataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/clipbrd.h"

namespace {

const QChar kNbsp(0x00A0);
const QString kTab = QStringLiteral("\t");
const QString kCrLf = QStringLiteral("\r\n");
// Longer clipboards are refused: each row is a round trip to the server.
constexpr int kMaxPasteLines = 10000;

// Numbers go out without thousands separators (the non-breaking one, and the program's own).
void RemoveThousands(QString& text) {
  text.remove(kNbsp);
  const QChar own = FormatSettings().ThousandSeparator;
  if (own != FormatSettings().DecimalSeparator && !own.isNull()) text.remove(own);
}

bool IsStringField(const TField* field) {
  const TFieldType t = field->DataType();
  return t == ftString || t == ftWideString || t == ftFixedChar;
}

bool AllDigits(const QString& text) {
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// A string of 12 digits or more is followed by a non-breaking space so that spreadsheets
// keep it as text (an account or tax number, not a number in exponent form).
QString CopyCellText(TOrvDBVector* column, QChar decimalSeparator) {
  QString text = column->GetDisplayText();
  TField* field = column->ShownField();
  if (field == nullptr || !orvdbgrid::IsNumericField(field)) {
    if (field != nullptr && IsStringField(field) && text.size() >= 12 && AllDigits(text))
      text += kNbsp;
    return text;
  }
  RemoveThousands(text);
  if (decimalSeparator != QLatin1Char('.')) text.replace(QLatin1Char('.'), decimalSeparator);
  return text;
}

// The inverse of the copy rule: the one non-breaking space after 12 digits or more goes.
QString PasteCellText(const QString& cell, TField* field) {
  if (orvdbgrid::IsNumericField(field)) return QString(cell).remove(QLatin1Char(' '));
  if (IsStringField(field) && cell.size() >= 13 && cell.endsWith(kNbsp) &&
      AllDigits(cell.left(cell.size() - 1)))
    return cell.left(cell.size() - 1);
  return cell;
}

// The error of one pasted row, naming the clipboard line and the column.
[[noreturn]] void RaiseRowError(const std::exception& error, int line, const QString& column,
                                int posted) {
  auto* own = dynamic_cast<const Exception*>(&error);
  const QString message = own != nullptr ? own->Message() : QString::fromUtf8(error.what());
  QString place = QStringLiteral("строка %1").arg(line);
  if (!column.isEmpty()) place += QStringLiteral(", столбец «%1»").arg(column);
  throw Exception(QStringLiteral("Вставка из буфера обмена, %1: %2\nВставлено строк до ошибки: %3")
                      .arg(place, message)
                      .arg(posted));
}

// A cell holding a TAB or a line break goes in double quotes (inner quotes doubled), as
// spreadsheet programs write it, so that it stays one cell of one row.
QString QuoteCell(const QString& text) {
  if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\r')) &&
      !text.contains(QLatin1Char('\n')))
    return text;
  QString body = text;
  body.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + body + QLatin1Char('"');
}

bool AtRowEnd(const QString& text, qsizetype i) {
  return i + 1 < text.size() && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n');
}

// The inverse of QuoteCell for the cell starting at `from`: true with the cell's text and the
// position after its closing quote. Quotes around text without a TAB or line break are the
// text's own and stay.
bool TakeQuotedCell(const QString& text, qsizetype from, QString& cell, qsizetype& next) {
  if (from >= text.size() || text[from] != QLatin1Char('"')) return false;
  QString body;
  for (qsizetype i = from + 1; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('"')) {
      body += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
      body += QLatin1Char('"');
      ++i;
      continue;
    }
    const qsizetype after = i + 1;
    if (after < text.size() && text[after] != QLatin1Char('\t') && !AtRowEnd(text, after))
      return false;
    if (QuoteCell(body) == body) return false;
    cell = body;
    next = after;
    return true;
  }
  return false;
}

// The clipboard text as rows of cells: TAB between cells, CR LF after a row (the last row
// may lack it); a quoted cell may hold both.
QVector<QStringList> SplitRows(const QString& text) {
  QVector<QStringList> rows;
  if (text.isEmpty()) return rows;
  QStringList row;
  qsizetype i = 0;
  for (;;) {
    QString cell;
    qsizetype next = i;
    if (!TakeQuotedCell(text, i, cell, next)) {
      while (next < text.size() && text[next] != QLatin1Char('\t') && !AtRowEnd(text, next)) ++next;
      cell = text.mid(i, next - i);
    }
    row << cell;
    if (next >= text.size()) break;
    if (text[next] == QLatin1Char('\t')) {
      i = next + 1;
      continue;
    }
    rows << row;
    row.clear();
    i = next + 2;
    if (i >= text.size()) return rows;
  }
  rows << row;
  return rows;
}

// Captions written over several lines become one: a hyphen at a line's end joins the word.
QString OneLineTitles(QString text) {
  text.remove(QStringLiteral("-\r"));
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  return text;
}

// Switches the list's batch mode on for the life of the guard.
class TBatchScope {
 public:
  explicit TBatchScope(TDataSet* ds) : batch_(Supports<IBatchUpdate>(ds)) {
    if (batch_ != nullptr) batch_->SetBatchUpdate(true);
  }
  ~TBatchScope() {
    if (batch_ != nullptr) batch_->SetBatchUpdate(false);
  }
  TBatchScope(const TBatchScope&) = delete;
  TBatchScope& operator=(const TBatchScope&) = delete;

 private:
  IBatchUpdate* batch_;
};

}  // namespace

// The column titles, each followed by TAB. In sum-title mode the title row shows sums: a
// column is named there by the group titles over it, the top level first.
QString TOrvCustomDBGrid::CopiedTitleLine() {
  QString text;
  const int count = Columns()->Count();
  TExtendedTitles* levels = ExtendedTitles();
  const bool sums = IsSumTitle();
  if (sums && levels->LevelCount() == 0) return text;
  for (int i = 0; i < count; ++i) {
    if (!sums) {
      text += Column(i)->Title()->Caption() + kTab;
      continue;
    }
    QStringList names;
    for (int level = levels->LevelCount() - 1; level >= 0; --level) {
      const int titles = levels->TitleCount(level);
      if (titles == 0 || i > levels->FieldIndex(level, titles - 1)) continue;
      const QString caption = levels->Title(level, levels->TitleIndex(level, i)).Caption;
      if (!caption.isEmpty() && !caption.startsWith(QLatin1Char('-'))) names << caption;
    }
    text += names.join(QLatin1Char(' ')) + kTab;
  }
  return OneLineTitles(text);
}

void TOrvCustomDBGrid::CopyToClipboard(bool all, bool withTitles, QChar decimalSeparator,
                                       bool selectedOnly) {
  TClipboard* clipboard = Clipboard();
  clipboard->Open();
  ScopeExit close([clipboard] { clipboard->Close(); });
  TDataSet* ds = DataSet();
  if (!all) {
    TOrvDBVector* column = GetSelectedColumn();
    if (column == nullptr) return;
    QString text = column->GetDisplayText();
    TField* field = column->ShownField();
    if (field != nullptr && orvdbgrid::IsNumericField(field)) RemoveThousands(text);
    clipboard->SetAsText(text);
    return;
  }
  if (ds == nullptr || !ds->Active()) return;
  TAutoEnableControls enable = orvdbintf::AutoEnableControls(ds);
  QString text;
  const int count = Columns()->Count();
  if (withTitles) text = CopiedTitleLine() + kCrLf;
  const bool selecting = Options().Contains(dgMultiSelect) && dataLink_->Active();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    if (selectedOnly) {
      int index = 0;
      if (!selecting ||
          !bookmarks_->Find(TOrvDBBookmarkList::ToText(ds->GetBookmark()), index))
        continue;
    }
    for (int i = 0; i < count; ++i)
      text += QuoteCell(CopyCellText(Column(i), decimalSeparator)) + kTab;
    text += kCrLf;
  }
  clipboard->SetAsText(text);
}

bool TOrvCustomDBGrid::PastesOneCell(TShiftState mode) {
  if (mode.Contains(ssShift) && mode.Contains(ssCtrl)) return true;
  return !(mode.Contains(ssAlt) && mode.Contains(ssCtrl)) && !Clipboard()->AsText().contains(kCrLf);
}

void TOrvCustomDBGrid::PasteFromClipboard(TShiftState mode) {
  const QString text = Clipboard()->AsText();
  TOrvDBVector* current = GetSelectedColumn();
  TDataSet* ds = DataSet();
  if (current == nullptr || ds == nullptr || !ds->Active()) return;
  const bool admin = orvcls::AdminMode;
  IAccessObjects* access = orvaccessutils::AccessObjects();
  const bool registryAllows =
      admin || access == nullptr || access->IsAllowed(this, accessIdent_, OpEditAccess);
  const bool altCtrl = mode.Contains(ssAlt) && mode.Contains(ssCtrl);

  if (PastesOneCell(mode)) {
    if (((!current->GetReadOnly() && CanEdit()) || admin) && !EditorMode()) ShowEditor();
    // The editor just opened has its text selected: the paste replaces it.
    if (EditorMode()) {
      gridinput::PasteIntoOpenEditor(this, text);
      UpdateEditor();
    }
    return;
  }

  if (altCtrl) {
    // Column fill: the whole clipboard text into the current column from here to the end.
    if (current->GetReadOnly() || !(CanEdit() || admin) || !registryAllows) return;
    TField* field = current->Field();
    if (field == nullptr) return;
    const QString keyFields = orvfields::GetKeyFields(ds);
    const Variant keyValues = orvfields::GetKeyValues(ds);
    const TBookmark start = ds->GetBookmark();
    TLinkDesc* link = nullptr;
    if (TPropDesc* desc = orvdblists::FieldPropDesc(field)) link = desc->Link();
    const bool linkField = link != nullptr && link->ListID() > QLatin1String(" ");
    // On the way out: batch mode off, the controls enabled, the first record current again.
    ScopeExit relocate([&] {
      try {
        const bool keyed = !keyFields.isEmpty() && !keyValues.IsEmpty() && !keyValues.IsNull();
        if (!(keyed && ds->Locate(keyFields, keyValues, TLocateOptions())) &&
            ds->BookmarkValid(start))
          ds->GotoBookmark(start);
      } catch (...) {
      }
    });
    TAutoEnableControls enable = orvdbintf::AutoEnableControls(ds, !linkField);
    TBatchScope batch(ds);
    int filled = 0;
    const int limit = ds->RecordCount();  // a record the post moves ahead is not filled twice
    for (; !ds->Eof() && filled < limit; ds->Next()) {
      const int recNo = ds->RecNo();
      try {
        ds->Edit();
        field->SetText(text);
        ds->Post();
      } catch (const std::exception& e) {
        if (InEditOrInsert(ds->State())) ds->Cancel();
        RaiseRowError(e, recNo, current->Title()->Caption(), filled);
      }
      ++filled;
    }
    return;
  }

  // Rows into new records. Inserting needs the right to insert (or administration mode).
  if (!(CanInsert() || admin) || !registryAllows) return;
  const QVector<QStringList> lines = SplitRows(text);
  if (lines.size() > kMaxPasteLines) {
    orvmsg::ShowWarning(
        QStringLiteral("В буфере обмена %1 строк: за один раз можно вставить не более %2.")
            .arg(lines.size())
            .arg(kMaxPasteLines));
    return;
  }
  const int first = current->Index();
  const int count = Columns()->Count();
  QString titles;
  for (int i = 0; i < count; ++i) titles += Column(i)->Title()->Caption() + kTab;
  // The line a copy with titles starts with (captions of several lines made one, the group
  // titles in sum-title mode) is the grid's own too.
  const QString copiedTitles = CopiedTitleLine();
  int skip = 0;
  if (!lines.isEmpty()) {
    const QString head = lines.first().join(kTab);
    if (head == titles || head + kTab == titles || head == copiedTitles ||
        head + kTab == copiedTitles)
      skip = 1;
  }

  TAutoEnableControls enable = orvdbintf::AutoEnableControls(ds);
  TBatchScope batch(ds);
  int posted = 0;
  for (int l = skip; l < lines.size(); ++l) {
    const QStringList& cells = lines[l];
    ds->Insert();
    QString columnName;
    try {
      for (int i = first; i < count; ++i) {
        TOrvDBVector* column = Column(i);
        columnName = column->Title()->Caption();
        if (column->GetReadOnly()) continue;
        TField* field = ds->FieldByName(column->FieldName());
        const int at = i - first;
        const QString cell = at < cells.size() ? cells[at] : QString();
        field->SetText(PasteCellText(cell, field));
      }
      columnName.clear();
      ds->Post();
    } catch (const std::exception& e) {
      if (InEditOrInsert(ds->State())) ds->Cancel();
      RaiseRowError(e, l + 1, columnName, posted);
    }
    ++posted;
  }
}
