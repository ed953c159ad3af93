/*
 * Implements the built-in setup panel, which shows a list's setup, a stored script with one line
 * selected, or an error text in a read-only fixed-pitch memo under a title label.
 * AfterConstruction builds both controls and registers the panel with the main window, and the
 * destructor unregisters it. Each setup operation rewrites the title and the memo. markedLine_
 * records which script line is selected and is reset whenever another kind of text is shown.
 * ListSetupText formats a list description as a header block followed by a column-aligned table of
 * its properties.
 */
#include "setup_panel.h"

#include "db/metadata_registry.h"
#include "db/list_views.h"
#include "main_window_login.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/labels.h"
#include "platform/ui/memos.h"
#include "platform/ui/menus.h"
#include "script/application.h"

#include <algorithm>
#include <vector>

ORV_DESCRIBE(TSetupPanel) {
  // The class info exposes the panel under IID_IrSetupFr as its setup operations.
  c.Info().AddInterface(TInterfaceEntry{IID_IrSetupFr, [](TObject* o) -> IInterface* {
                                          return static_cast<IrSetupFr*>(
                                              static_cast<TSetupPanel*>(o));
                                        }});
}

TSetupPanel::TSetupPanel(TComponent* owner) : TPanel(owner) {}

void TSetupPanel::AfterConstruction() {
  TPanel::AfterConstruction();
  // Fills its parent without a border or a caption of its own.
  SetAlign(alClient);
  SetBevelOuter(bvNone);
  SetCaption(QString());
  TitleLabel = new TLabel(this);
  TitleLabel->SetParent(this);
  TitleLabel->SetAlign(alTop);
  TitleLabel->SetCaption(QStringLiteral("Настройка"));
  TextMemo = new TMemo(this);
  TextMemo->SetParent(this);
  TextMemo->SetAlign(alClient);
  TextMemo->SetReadOnly(true);
  TextMemo->SetWordWrap(false);
  TextMemo->SetScrollBars(ssBoth);
  TextMemo->Font()->SetName(QStringLiteral("Courier New"));
  TextMemo->Font()->SetPitch(fpFixed);
  // Opened from its tree item the panel has nothing to show yet: say how it is filled.
  TextMemo->SetText(QStringLiteral(
      "Здесь показываются настройка списка и сценарий панели: в меню таблицы выберите\n"
      "«Перейти на» с именем списка или сценария. Сюда же попадают ошибки сценариев панелей."));
  // Joins the main window, when there is one, so script errors and list setups reach this panel;
  // the destructor undoes this.
  if (TMainForm* main = orvmainf::MainForm()) main->SetSetupPanel(this);
}

TSetupPanel::~TSetupPanel() {
  if (TMainForm* main = orvmainf::MainForm()) main->ClearSetupPanel(this);
}

IInterface* TSetupPanel::QueryInterface(const TGUID& iid) {
  return TComponent::QueryInterface(iid);
}

QString TSetupPanel::Title() const {
  return TitleLabel != nullptr ? TitleLabel->Caption() : QString();
}
QString TSetupPanel::Text() const { return TextMemo != nullptr ? TextMemo->GetText() : QString(); }

namespace {

// The list named by its id or by the name it is shown under.
TListDesc* FindList(const QString& name) {
  TOrvDescList* registry = orvdblists::ExistingDescList();
  if (registry == nullptr || name.isEmpty()) return nullptr;
  // An id match wins. The display name is tried only afterwards, in list order, so the first list
  // shown under that name is taken.
  if (TListDesc* list = registry->FindListDesc(name)) return list;
  TDescList* lists = registry->Lists();
  for (int i = 0; lists != nullptr && i < lists->Count(); ++i)
    if (TListDesc* list = lists->GetItem(i); list != nullptr && list->GetObjectName() == name)
      return list;
  return nullptr;
}

}  // namespace

QString orvsetupfr::ListSetupText(TListDesc* list) {
  // A missing list gives the not-found line rather than an empty text.
  if (list == nullptr) return QStringLiteral("Описание списка не найдено");
  QStringList lines{QStringLiteral("Идентификатор: %1").arg(list->GetListID()),
                    QStringLiteral("Название: %1").arg(list->GetObjectName()),
                    QStringLiteral("Параметры: %1").arg(list->GetParams()), QString()};
  std::vector<QStringList> table{{QStringLiteral("Поле"), QStringLiteral("Заголовок"),
                                  QStringLiteral("Видимо"), QStringLiteral("Ширина"),
                                  QStringLiteral("Формат")}};
  TPropDescList* props = list->Props();
  for (int i = 0; props != nullptr && i < props->Count(); ++i) {
    TPropDesc* d = props->GetItem(i);
    if (d == nullptr) continue;
    TFieldView* view = d->GetDefaultView();
    QString caption = d->DisplayLabel();
    // Captions may span lines: each CR becomes a blank and each LF is dropped, so "A\r\nB" turns
    // into "A B" and the row stays on one line.
    caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).remove(QLatin1Char('\n'));
    // A property without a default view shows as invisible with width 0.
    table.push_back(
        {d->GetName(), caption,
         view != nullptr && view->Visible() ? QStringLiteral("да") : QStringLiteral("нет"),
         QString::number(view != nullptr ? view->DisplayWidth() : 0), d->DisplayFormat});
  }
  // Columns padded to their widest entry (the memo's font is fixed-pitch): a long name or
  // caption no longer pushes the rest of its row under the next title.
  std::vector<qsizetype> widths(table.front().size(), 0);
  for (const QStringList& row : table)
    for (qsizetype c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  for (const QStringList& row : table) {
    QString line;
    for (qsizetype c = 0; c < row.size(); ++c)
      line += c + 1 < row.size() ? row[c].leftJustified(widths[c] + 2) : row[c];
    lines << line.trimmed();
  }
  return lines.join(QLatin1Char('\n'));
}

void TSetupPanel::SetSetupKey(const QString& listName) {
  // A list setup has no marked line.
  markedLine_ = 0;
  if (TitleLabel != nullptr) TitleLabel->SetCaption(QStringLiteral("Список: %1").arg(listName));
  if (TextMemo != nullptr) TextMemo->SetText(orvsetupfr::ListSetupText(FindList(listName)));
}

void TSetupPanel::ShowScript(const QString& scriptOrError, int line, TObject*) {
  TOrvApp* app = orvlib99::FindOrvApp();
  const QStringList lines = app != nullptr ? app->ScriptLines(scriptOrError) : QStringList();
  // Without its label or memo the panel shows nothing and keeps its previous state.
  if (TextMemo == nullptr || TitleLabel == nullptr) return;
  if (lines.isEmpty()) {
    // Not a script of the installation: the text is the error itself.
    markedLine_ = 0;
    TitleLabel->SetCaption(QStringLiteral("Ошибка сценария"));
    TextMemo->SetText(scriptOrError);
    return;
  }
  // A line outside 1..line count is not marked, and the title then omits it.
  markedLine_ = line > 0 && line <= lines.size() ? line : 0;
  TitleLabel->SetCaption(markedLine_ > 0
                             ? QStringLiteral("Сценарий %1, строка %2").arg(scriptOrError).arg(line)
                             : QStringLiteral("Сценарий %1").arg(scriptOrError));
  TextMemo->SetText(lines.join(QLatin1Char('\n')));
  if (markedLine_ > 0) {
    int start = 0;
    for (int i = 0; i < markedLine_ - 1; ++i) start += int(lines[i].size()) + 1;
    TextMemo->SetSelStart(start);
    TextMemo->SetSelLength(int(lines[markedLine_ - 1].size()));
  }
}

void TSetupPanel::PrepareProjectItems(TComponent* item, TComponent* excludeItem, int, bool) {
  // This panel keeps no project: the items are offered, but disabled.
  for (TComponent* c : {item, excludeItem})
    if (auto* mi = dynamic_cast<TMenuItem*>(c)) mi->SetEnabled(false);
}
