// The accountant's day: the invoices of the period from the register "Счета", sorted by a
// title, searched through "Отбор", a cell copied through the grid's popup, the lines of a
// shortcut's invoice, a document's card following the chosen row, a memo moved on in the memo
// wizard, and the invoice register of a quarter run from its stored job.
#include "workday.h"

#include "controls/group_boxes.h"
#include "controls/search_grid.h"
#include "db/list_filter.h"
#include "platform/data/dbdriver.h"
#include "platform/data/zconnection.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/screen.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/codepage.h"
#include "platform/classes/actions.h"
#include "platform/ui/buttons.h"
#include "platform/ui/maskedit.h"
#include "screens/card_data.h"
#include "screens/card_frames.h"
#include "screens/form_references.h"
#include "screens/job_frame.h"
#include "screens/parameter_link_frames.h"
#include "screens/record_tree_frames.h"
#include "screens/search_form.h"
#include "screens/wizard_card.h"
#include "script/symbols.h"
#include "platform/rtl/scopeexit.h"
#include "reports/run/runner.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeView>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>

#include <tuple>

namespace {

const QString kInvoices2024 =
    QStringLiteral("FROM documents WHERE typeid = 1 AND docdate >= date '2024-01-01'");

class Accountant : public Workday {
 protected:
  // The client frame's "Отбор" button.
  TToolButton* SearchButton() {
    return ButtonOf(Frame()->ToolBar,
                    static_cast<TBasicAction*>(client().Window()->FindComponent("SearchAction")));
  }

  // Logged in as buh, the register "Счета" reached: its list frame, nullptr (with the failure
  // told) when either fails.
  TGridFrame* OpenInvoices() { return OpenList(QStringLiteral("buh"), {200, 210}); }

  // Logged in as buh, the lines of invoice СЧ-1 ("Счёт" under "Счета") reached: their grid, its
  // dataset open; nullptr (with the failure told) when a step fails.
  TOrvDBGrid* OpenInvoiceLines() {
    if (!LogIn(QStringLiteral("buh"))) {
      ADD_FAILURE() << "login: " << client().BoxTexts().join("|").toStdString();
      return nullptr;
    }
    Reach({200, 210, 2101});
    auto* list = Panel<TGridFrame>("GridFrame");
    if (list == nullptr || list->DBGrid->DataSet() == nullptr ||
        !list->DBGrid->DataSet()->Active()) {
      ADD_FAILURE() << "no open lines: " << client().BoxTexts().join("|").toStdString();
      return nullptr;
    }
    return list->DBGrid;
  }

  // The register "Счета" opened and the number of its second row clicked: that invoice's id
  // and the register's grid (nullptr, with the failure told, when the register does not open).
  QString ClickSecondInvoice(TOrvDBGrid*& grid) {
    TGridFrame* list = OpenInvoices();
    grid = list != nullptr ? list->DBGrid : nullptr;
    if (grid == nullptr) return QString();
    ClickAt(grid, Cell(grid, "NUM", 2));
    return grid->DataSet()->FieldByName("ID")->AsString();
  }

  // F2 on the grid's current cell, the text typed (after Ctrl+A when it replaces the cell's),
  // Ctrl+S with every question answered Yes: what the boxes said meanwhile.
  QString RetypeAndSave(TOrvDBGrid* grid, const QString& text, bool replace) {
    QTest::keyClick(Area(grid), Qt::Key_F2);
    Settle();
    QWidget* editor = QApplication::focusWidget();
    if (editor == nullptr) {
      ADD_FAILURE() << "no cell editor";
      return QString();
    }
    if (replace) QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, text);
    const int boxes = client().BoxTexts().size();
    AnswerYes();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    Answered();
    return client().BoxTexts().mid(boxes).join("|");
  }

  // The search form's condition box as the last search found it on opening.
  QString condition;

  // A click on the grid's first row, then "Отбор": in the search form the criteria left from
  // the last search are cleared with "Очистить", the property's criterion cell is clicked and
  // the text typed into its editor (no property: cleared only), then OK, or Escape until the
  // form closes.
  void Search(TOrvDBGrid* grid, const char* property, const QString& text, const QString& shot = {},
              bool escape = false) {
    ClickAt(grid, Cell(grid, grid->Column(0)->FieldName(), 1));
    TToolButton* button = SearchButton();
    ASSERT_NE(button, nullptr) << "the client frame's search button";
    int shown = 0;
    OnModal([&](TCustomForm* f) {
      ++shown;
      auto* form = dynamic_cast<TSearchForm*>(f);
      ASSERT_NE(form, nullptr);
      TOrvSearchGrid* g = form->SearchGrid;
      condition = form->ConditionComboBox->GetText();
      QTest::mouseClick(form->ClearBtn->Widget(), Qt::LeftButton);
      client().Drain();
      if (property != nullptr) {
        const int row = g->RowOfProperty(property);
        ASSERT_GE(row, 0) << property;
        const TRect r = g->CellRect(g->FixedCols(), row);
        auto* area = static_cast<QAbstractScrollArea*>(g->Widget());
        QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        client().Drain();
        QTest::keyClick(area, Qt::Key_F2);  // the cell's editor (typing alone picks a value)
        client().Drain();
        TypeText(area, text);
        client().Drain();
      }
      if (!shot.isEmpty()) Shot(f, shot);
      if (!escape) {
        QTest::mouseClick(form->OkBtn->Widget(), Qt::LeftButton);
        client().Drain();
        return;
      }
      // The first Escape may only close the cell's editor.
      for (int i = 0; i < 3 && f->ModalResult() == mrNone; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : f->Widget(), Qt::Key_Escape);
        client().Drain();
      }
      EXPECT_NE(f->ModalResult(), mrNone) << "Escape closes the search form";
    });
    Press(button);
    Application->SetModalDriver(nullptr);
    EXPECT_EQ(shown, 1);
  }

  // Runs the stored job of the item under "Отчёты по документам" from its run button,
  // answering its question and typing the period into its dialog; answers the file written.
  QByteArray RunJob(int item, const char* from, const char* till, const QString& shot) {
    QTemporaryDir out;
    const QByteArray savedTemp = qgetenv("TEMP");
    qputenv("TEMP", QFile::encodeName(out.path()));
    Reach({300, 330, item});
    auto* job = Panel<TJobFrame>("JobFrame");
    EXPECT_NE(job, nullptr);
    if (job == nullptr) return {};
    TToolButton* run = ButtonOf(Frame()->RightToolBar, job->RunOneJobAction);
    EXPECT_NE(run, nullptr) << "the job's run button on the right tool bar";
    if (run == nullptr) return {};
    AnswerYes();
    int dialogs = 0;
    OnModal([&](TCustomForm* f) {
      ++dialogs;
      // The period's two date cells, whatever stands before them.
      std::vector<TMaskEdit*> dates;
      for (int i = 0; i < 8; ++i)
        if (auto* e = dynamic_cast<TMaskEdit*>(f->FindComponent(QStringLiteral("Cell%1").arg(i))))
          dates.push_back(e);
      auto* forward = dynamic_cast<TButton*>(f->FindComponent("buttForward"));
      ASSERT_TRUE(dates.size() >= 2 && forward != nullptr) << "the period dialog";
      TMaskEdit* fromEdit = dates[dates.size() - 2];
      TMaskEdit* tillEdit = dates.back();
      // The job's own period shows until the user types another.
      EXPECT_EQ(fromEdit->Text(), QStringLiteral("01.01.2024"));
      EXPECT_EQ(tillEdit->Text(), QStringLiteral("31.12.2024"));
      for (auto [edit, text] : {std::pair{fromEdit, from}, std::pair{tillEdit, till}}) {
        QTest::mouseDClick(edit->Widget(), Qt::LeftButton);
        QTest::keyClick(edit->Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit->Widget(), QString::fromLatin1(text).remove('.'));
      }
      Shot(f, shot);
      QTest::mouseClick(forward->Widget(), Qt::LeftButton);
      client().Drain();
    });
    Press(run);
    Answered();
    Application->SetModalDriver(nullptr);
    qputenv("TEMP", savedTemp);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(job->StatusText().endsWith(S(" Выполнение задания успешно окончено")))
        << job->StatusText().toStdString();
    EXPECT_EQ(job->ResultList->Items()->Count(), 1);
    if (job->ResultList->Items()->Count() != 1) return {};
    QFile file(job->ResultList->Items()->Strings(0));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
  }
};

TEST_F(Accountant, TheAccountantsDay) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh"))) << client().BoxTexts().join("|").toStdString();
  ASSERT_NE(dynamic_cast<TClientFrame*>(Frame()), nullptr) << "the tab is a client frame";
  Shot(QStringLiteral("buh-1-login.png"));

  // The register of invoices: its item's document kind and period start reach the list.
  Reach({200, 210});
  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr) << client().BoxTexts().join("|").toStdString();
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* docs = grid->DataSet();
  ASSERT_TRUE(docs != nullptr && docs->Active());
  EXPECT_EQ(docs->RecordCount(), Sql("SELECT count(*) " + kInvoices2024).toInt());
  for (docs->First(); !docs->Eof(); docs->Next()) {
    ASSERT_EQ(docs->FieldByName("TYPEID")->AsInteger(), 1);
    ASSERT_GE(docs->FieldByName("DOCDATE")->AsDateTime(), EncodeDate(2024, 1, 1));
  }
  docs->First();
  auto* params = Panel<TParamFrame>("ParamsFrame");
  ASSERT_NE(params, nullptr);
  EXPECT_TRUE(params->Visible()) << "the item's parameters stand below its list";
  EXPECT_EQ(params->ParamTable()->RecordCount(), 2);
  Shot(QStringLiteral("buh-2-invoices.png"));

  // Sorted by a click on the title "Номер".
  QTest::qWait(150);  // the user reads the list first: a click at once ends a column drag
  ClickAt(grid, Title(grid, "NUM"));
  docs = grid->DataSet();
  ASSERT_TRUE(docs->Active());
  QStringList nums;
  for (docs->First(); !docs->Eof(); docs->Next()) nums << docs->FieldByName("NUM")->AsString();
  // The order the list itself gives for the column, asked of the server.
  const QString byNum = Sql(
      "SELECT string_agg(n, '|' ORDER BY k) FROM (SELECT \"NUM\" AS n, row_number() OVER () AS k "
      "FROM документы(0, NULL, 'NUM', 1, '2024-01-01')) q");
  EXPECT_EQ(nums.join('|').toStdString(), byNum.toStdString());
  Shot(QStringLiteral("buh-3-sorted.png"));

  // "Отбор" over the grid: the invoice of a number.
  const QString num = Sql("SELECT num " + kInvoices2024 + " ORDER BY docdate DESC, id LIMIT 1");
  TToolButton* search = SearchButton();
  ASSERT_NE(search, nullptr) << "the client frame's search button";
  EXPECT_EQ(search->Caption(), S("Отбор"));
  Search(grid, "NUM", num, QStringLiteral("buh-4-search.png"));
  docs = grid->DataSet();
  ASSERT_EQ(docs->RecordCount(), 1);
  EXPECT_EQ(docs->FieldByName("NUM")->AsString(), num);
  EXPECT_TRUE(list->GroupBox->Caption().contains(S("Номер = '") + num + "'"))
      << list->GroupBox->Caption().toStdString();
  Shot(QStringLiteral("buh-5-found.png"));

  // A cell copied through the grid's popup menu.
  docs->First();
  RightClickAt(Area(grid)->viewport(), Cell(grid, "NUM", 1));
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr) << "a right click shows the grid's menu";
  EXPECT_TRUE(MenuCaptions(menu).contains(S("Копировать всё c заголовками")));
  ASSERT_TRUE(ClickMenuItem(menu, S("Копировать ячейку")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), num);

  // The shortcut in the favourites shows the lines of the invoice the favourites stand on.
  Reach({131099});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(ClickRowWith(list->DBGrid, QStringLiteral("TYPEID"), Variant(1)));
  const QString favourite = list->DBGrid->DataSet()->FieldByName("ID")->AsString();
  Reach({131099, 131100});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  TDataSet* lines = list->DBGrid->DataSet();
  ASSERT_TRUE(lines != nullptr && lines->Active());
  ASSERT_NE(lines->FindField("DOCID"), nullptr) << "the lines, not the documents";
  EXPECT_EQ(lines->RecordCount(),
            Sql("SELECT count(*) FROM lines WHERE docid = " + favourite).toInt());
  ASSERT_GT(lines->RecordCount(), 0);
  for (lines->First(); !lines->Eof(); lines->Next())
    ASSERT_EQ(lines->FieldByName("DOCID")->AsString(), favourite);
  // The good shows by its name, once: its id is not a column of its own.
  EXPECT_EQ(Column(list->DBGrid, "GOODID"), -1);
  EXPECT_EQ(Column(list->DBGrid, "GOODNAME"), -1);
  ASSERT_GE(Column(list->DBGrid, "GOOD"), 0);
  lines->First();
  EXPECT_EQ(lines->FieldByName("GOOD")->DisplayText(),
            Sql("SELECT g.name FROM lines l JOIN goods g ON g.id = l.goodid WHERE l.docid = " +
                favourite + " ORDER BY l.lineno LIMIT 1"));
  Shot(QStringLiteral("buh-6-shortcut.png"));

  // The card beside the documents follows the chosen row.
  Reach({700, 730});
  auto* cards = Panel<TGridFrame>("CardsFrame");
  auto* card = Panel<TCardFrame>("CardFrame");
  ASSERT_TRUE(cards && card);
  TDataSet* states = card->StatesDBGrid->DataSet();
  // The kind of document reads by its name, the id behind it hidden.
  EXPECT_EQ(Column(cards->DBGrid, "DOCTYPEID"), -1);
  EXPECT_EQ(Column(cards->DBGrid, "DOCTYPENAME"), 0);
  ClickAt(cards->DBGrid, Cell(cards->DBGrid, "NUM", 3));
  const int doc = cards->DBGrid->DataSet()->FieldByName("ID")->AsInteger();
  EXPECT_EQ(cards->DBGrid->DataSet()->FieldByName("DOCTYPENAME")->AsString(),
            Sql(QStringLiteral("SELECT t.name FROM documents d JOIN doctypes t ON t.id = d.typeid "
                               "WHERE d.id = %1")
                    .arg(doc)));
  EXPECT_EQ(
      states->RecordCount(),
      Sql(QStringLiteral("SELECT count(*) FROM docstates WHERE docid = %1").arg(doc)).toInt());
  // Every button of the right tool bar says what it does: the file list's, known by its
  // picture alone, by its hint.
  TToolBar* bar = Frame()->RightToolBar;
  auto* reg = Panel<TRegCardDM>("RegCardDM");
  ASSERT_TRUE(bar && reg);
  TToolButton* files = ButtonOf(bar, reg->SelectFileAction);
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->ShownText(), S("Показать список файлов документа"));
  for (int i = 0; i < bar->ButtonCount(); ++i) {
    TToolButton* b = bar->Button(i);
    if (b->Visible() && b->Style() != tbsSeparator && b->Style() != tbsDivider) {
      EXPECT_FALSE(b->ShownText().isEmpty()) << i << " " << b->Name().toStdString();
    }
  }
  Shot(QStringLiteral("buh-7-card.png"));

  // The draft memo moved on from the memo wizard: the resolutions' tab opened, the default
  // recipients added from the recipients' menu, and a double click on the choice "Направить на
  // рассмотрение" giving the accountant's resolution its type from the types of the state.
  ASSERT_EQ(Sql("SELECT stateid FROM documents WHERE id = 9001"), "11");
  QStringList asked;
  AnswerYes(&asked);
  int pages = 0;
  OnModal([&](TCustomForm* f) {
    ++pages;
    auto* page = dynamic_cast<TWizCardForm*>(f);
    ASSERT_NE(page, nullptr) << f->ClassName().toStdString();
    auto* memos = dynamic_cast<TOrvCustomDBGrid*>(page->FindComponent("MemoGrid"));
    ASSERT_TRUE(memos != nullptr && memos->DataSet() != nullptr);
    ASSERT_TRUE(ClickRowWith(memos, QStringLiteral("ID"), Variant(9001)));
    auto* tabs = page->CardPageControl->Widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    Settle();
    ASSERT_TRUE(page->AllGridsPanel->Visible()) << "the tab opens the resolutions";
    TFDBGrid* next = page->NextEventsDBGrid;
    ASSERT_TRUE(next->DataSet() != nullptr && next->DataSet()->Active());
    ASSERT_TRUE(ClickRowWith(next, QStringLiteral("ID"), Variant(0)));
    RightClickAt(Area(next)->viewport(),
                 Cell(next, next->Column(0)->FieldName(), next->GetCurrentRecord() + 1));
    QMenu* menu = ShownMenu();
    ASSERT_NE(menu, nullptr) << "the recipients' menu";
    // The designer is the designers' own: the accountant's menu does not offer it.
    for (const QString& item : MenuCaptions(menu))
      EXPECT_FALSE(item.startsWith(S("Дизайнер"))) << item.toStdString();
    ASSERT_TRUE(ClickMenuItem(menu, S("Добавить получателей по умолчанию")))
        << MenuCaptions(menu).join("|").toStdString();
    Settle();
    EXPECT_EQ(next->DataSet()->RecordCount(), 4) << "the choice and three people";
    Shot(f, QStringLiteral("buh-8-memo.png"));
    ASSERT_TRUE(ClickRowWith(next, QStringLiteral("ID"), Variant(0)));
    QTest::mouseDClick(Area(next)->viewport(), Qt::LeftButton, Qt::NoModifier,
                       Cell(next, next->Column(0)->FieldName(), next->GetCurrentRecord() + 1));
    Settle();
  });
  Reach({200, 250, 251});
  Application->SetModalDriver(nullptr);
  Answered();
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(asked.value(0),
            S("Сохранить изменения и перейти в следующее состояние?\r(На рассмотрении)"))
      << asked.join("|").toStdString();
  EXPECT_EQ(Sql("SELECT stateid FROM documents WHERE id = 9001"), "12");
  EXPECT_EQ(Sql("SELECT count(*) FROM resolutions r JOIN docstates h ON h.id = r.docstateid "
                "WHERE h.docid = 9001 AND h.stateid = 12"),
            "3");

  // The invoice register of a quarter, from its stored job: asked, the period typed into its
  // dialog, the file written.
  const QString html = FromAnsi(RunJob(331, "01.01.2024", "31.03.2024", "buh-9-period.png"));
  EXPECT_TRUE(html.contains(S("Реестр счетов с 01.01.2024 по 31.03.2024")));
  const QString first =
      Sql("SELECT num FROM documents WHERE typeid = 1 AND docdate BETWEEN date '2024-01-01' AND "
          "date '2024-03-31' ORDER BY docdate, id LIMIT 1");
  EXPECT_TRUE(html.contains(first)) << first.toStdString();
  // A row per invoice of the quarter, each with its number.
  EXPECT_EQ(html.count(S(">СЧ-")),
            Sql("SELECT count(*) FROM documents WHERE typeid = 1 AND docdate BETWEEN "
                "date '2024-01-01' AND date '2024-03-31'")
                .toInt());
  Shot(QStringLiteral("buh-10-report.png"));

  // The turnover sheet of the half-year as a flat spreadsheet: a row per organisation that
  // moved, by name.
  const QString sheet =
      QString::fromUtf8(RunJob(333, "01.01.2024", "30.06.2024", "buh-11-turnover.png"));
  ASSERT_TRUE(sheet.contains(QStringLiteral("office:document"))) << "a flat OpenDocument";
  const QStringList names =
      Sql("SELECT string_agg(name, '|' ORDER BY name) FROM orgs o WHERE EXISTS (SELECT 1 FROM "
          "documents d WHERE d.orgid = o.id AND d.typeid IN (2, 3) AND d.stateid IN (2, 3) AND "
          "d.docdate <= date '2024-06-30')")
          .split('|');
  ASSERT_GT(names.size(), 10);
  for (const QString& name : {names.first(), names.last()})
    EXPECT_TRUE(sheet.contains(name.toHtmlEscaped())) << name.toStdString();

  // Another job chosen lists none of the turnover sheet's files as its own.
  Reach({300, 330, 332});
  auto* act = Panel<TJobFrame>("JobFrame");
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(act->ResultList->Items()->Count(), 0) << act->ResultList->Items()->Text().toStdString();
}

// A file a stored job wrote opens from the job's list of results by a double click or Enter
// with the desktop's opener; one that does not open is told with its path.
TEST_F(Accountant, AJobsResultOpensFromItsList) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh")));
  RunJob(331, "01.01.2024", "31.03.2024", QStringLiteral("buh-open-period.png"));
  auto* job = Panel<TJobFrame>("JobFrame");
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(job->ResultList->Items()->Count(), 1);
  const QString file = job->ResultList->Items()->Strings(0);
  QTemporaryDir dir;
  const QString saved = orvReps_Run::RunSetup().Opener;
  auto restore = ScopeExit([&] { orvReps_Run::RunSetup().Opener = saved; });
  orvReps_Run::RunSetup().Opener = StubOpener(dir.path());
  auto* view = static_cast<QListWidget*>(job->ResultList->Widget());
  const QPoint at = view->visualItemRect(view->item(0)).center();
  const int asked = client().BoxTexts().size();
  const auto opened = [&] {
    QFile f(dir.path() + QStringLiteral("/opened"));
    return f.open(QIODevice::ReadOnly)
               ? QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts)
               : QStringList();
  };
  // The opener runs on its own: its end is awaited as the event loop meets it.
  const auto await = [&](int lines, int boxes) {
    for (int i = 0;
         i < 200 && (opened().size() < lines || client().BoxTexts().size() < asked + boxes); ++i) {
      QTest::qWait(25);
      client().Drain();
    }
    QTest::qWait(50);
    client().Drain();
  };
  view->setFocus();
  view->setCurrentRow(0);
  QTest::keyClick(view, Qt::Key_Return);
  await(1, 0);
  EXPECT_EQ(opened(), QStringList{file});
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  await(2, 0);
  EXPECT_EQ(opened(), (QStringList{file, file}));
  EXPECT_EQ(client().BoxTexts().mid(asked), QStringList());
  QFile code(dir.path() + QStringLiteral("/code"));
  ASSERT_TRUE(code.open(QIODevice::WriteOnly));
  code.write("3");
  code.close();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  await(3, 1);
  orvReps_Run::RunSetup().Opener = dir.path() + QStringLiteral("/none");
  QTest::keyClick(view, Qt::Key_Return);
  await(3, 2);
  const QStringList told = client().BoxTexts().mid(asked);
  ASSERT_EQ(told.size(), 2) << told.join("|").toStdString();
  for (const QString& text : told) {
    EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось открыть файл результата:\n") + file))
        << text.toStdString();
  }
  EXPECT_TRUE(told[0].contains(QStringLiteral("завершилась с кодом 3"))) << told[0].toStdString();
  EXPECT_TRUE(told[1].contains(QStringLiteral("не запускается"))) << told[1].toStdString();

  // What really happened: the signal that ended the opener, the system's own reason it did
  // not start (a file that is no program).
  const QString killer = dir.path() + QStringLiteral("/killer.sh");
  QFile script(killer);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nkill -TERM $$\n");
  script.close();
  orvReps_Run::RunSetup().Opener = killer;
  QTest::keyClick(view, Qt::Key_Return);
  await(3, 3);
  script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  QTest::keyClick(view, Qt::Key_Return);
  await(3, 4);
  const QStringList more = client().BoxTexts().mid(asked + 2);
  ASSERT_EQ(more.size(), 2) << more.join("|").toStdString();
  EXPECT_TRUE(more[0].contains(QStringLiteral("не запускается"))) << more[0].toStdString();
  EXPECT_TRUE(more[0].contains(QStringLiteral("(код ошибки 13)"))) << more[0].toStdString();
  EXPECT_TRUE(more[1].contains(QStringLiteral("прервана сигналом 15 (SIGTERM)")))
      << more[1].toStdString();
}

// A search in a register narrows the register's own rows: the invoices of the period that
// match, never documents of another kind; cleared, the register's rows come back.
// A register clicked in the tree is ready for its search: its grid has the keyboard and
// "Отбор" is pressable at once. Arrow keys walking the tree keep the tree.
TEST_F(Accountant, ARegisterOpenedFromTheTreeIsReadyForItsSearch) {
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  Settle();
  TCustomForm* window = client().Window();
  auto* search = dynamic_cast<TCustomAction*>(window->FindComponent("SearchAction"));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(window->ActiveControl(), list->DBGrid);
  ASSERT_NE(SearchButton(), nullptr);
  EXPECT_TRUE(SearchButton()->Enabled());

  // The tree taken back by a click on its open node, then Down: "Накладные" opens, and the
  // next key still walks the tree.
  ClickNode(Frame()->DBTreeView, 210);
  Settle();
  ASSERT_EQ(window->ActiveControl(), Frame()->DBTreeView);
  QTest::keyClick(Frame()->DBTreeView->Widget(), Qt::Key_Down);
  Settle();
  EXPECT_EQ(Frame()->GetItemID(), 220);
  EXPECT_EQ(window->ActiveControl(), Frame()->DBTreeView);
  EXPECT_FALSE(search->Enabled());

  // A click on the next register hands the keyboard to its list again, also when the click's
  // release is already waiting as the node opens (as an X server delivers a quick click).
  QTreeView* view = nullptr;
  QRect row;
  ShowNode(Frame()->DBTreeView, 230, view, row);
  ASSERT_NE(view, nullptr);
  const QPoint at = row.center();
  QCoreApplication::postEvent(
      view->viewport(), new QMouseEvent(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at),
                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  Settle();
  ASSERT_EQ(Frame()->GetItemID(), 230);
  auto* payments = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(payments, nullptr);
  EXPECT_EQ(window->ActiveControl(), payments->DBGrid);
  EXPECT_TRUE(search->Enabled());
  EXPECT_EQ(client().BoxTexts(), QStringList());
}

TEST_F(Accountant, ASearchNarrowsTheRegister) {
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  const int all = Sql("SELECT count(*) " + kInvoices2024).toInt();
  const QString count = QStringLiteral(" [%1]");
  ASSERT_EQ(grid->DataSet()->RecordCount(), all);

  // A month of 2024 and one of 2023: every kind of document has rows in both, the register
  // only its invoices from 01.01.2024.
  for (const auto& [range, from, till] :
       {std::tuple{"01.03.2024..31.03.2024", "2024-03-01", "2024-03-31"},
        std::tuple{"01.12.2023..31.12.2023", "2023-12-01", "2023-12-31"}}) {
    SCOPED_TRACE(range);
    ASSERT_GT(Sql(QStringLiteral("SELECT count(DISTINCT typeid) FROM documents WHERE docdate "
                                 "BETWEEN '%1' AND '%2'")
                      .arg(from, till))
                  .toInt(),
              1);
    Search(grid, "DOCDATE", QString::fromLatin1(range), QStringLiteral("buh-search-period.png"));
    TDataSet* docs = grid->DataSet();
    const int found = Sql(QStringLiteral("SELECT count(*) %1 AND docdate BETWEEN '%2' AND '%3'")
                              .arg(kInvoices2024, from, till))
                          .toInt();
    EXPECT_EQ(docs->RecordCount(), found);
    for (docs->First(); !docs->Eof(); docs->Next()) {
      ASSERT_EQ(docs->FieldByName("TYPEID")->AsInteger(), 1);
      ASSERT_GE(docs->FieldByName("DOCDATE")->AsDateTime(), EncodeDate(2024, 1, 1));
    }
    EXPECT_TRUE(list->GroupBox->Caption().contains(count.arg(found)))
        << list->GroupBox->Caption().toStdString();
    if (found > 0) Shot(QStringLiteral("buh-search-narrowed.png"));
  }

  // "Очистить" and OK: the register's own rows again.
  Search(grid, nullptr, {});
  EXPECT_EQ(grid->DataSet()->RecordCount(), all);
  EXPECT_TRUE(list->GroupBox->Caption().contains(count.arg(all)))
      << list->GroupBox->Caption().toStdString();

  // A criterion typed and left with Escape changes nothing: the register's rows stay, and the
  // form opened next tells of no search.
  Search(grid, "DOCDATE", QStringLiteral("01.03.2024..31.03.2024"), {}, true);
  EXPECT_TRUE(condition.isEmpty()) << "cleared, yet the form shows " << condition.toStdString();
  EXPECT_EQ(grid->DataSet()->RecordCount(), all);
  EXPECT_TRUE(list->GroupBox->Caption().contains(count.arg(all)))
      << list->GroupBox->Caption().toStdString();
  Search(grid, nullptr, {}, {}, true);
  EXPECT_TRUE(condition.isEmpty()) << condition.toStdString();
}

// A script that gives the register the FILTER the search form gave finds the same invoices,
// and the search form opened next knows it for that search: the list has one filter,
// whoever writes it.
TEST_F(Accountant, AScriptsFilterIsTheSearchFormsSearch) {
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* docs = grid->DataSet();
  const auto numbers = [&] {
    QStringList r;
    for (docs->First(); !docs->Eof(); docs->Next()) r << docs->FieldByName("NUM")->AsString();
    return r;
  };
  Search(grid, "DOCDATE", QStringLiteral("01.03.2024..31.03.2024"));
  const QStringList found = numbers();
  const QString searched = list->GroupBox->Caption();
  TListFilter* filter = orvdblists::ListFilterOf(docs);
  ASSERT_NE(filter, nullptr);
  const QString text = filter->Text();
  ASSERT_FALSE(text.isEmpty());
  ASSERT_EQ(found.size(), Sql(QStringLiteral("SELECT count(*) %1 AND docdate BETWEEN "
                                             "'2024-03-01' AND '2024-03-31'")
                                  .arg(kInvoices2024))
                              .toInt());
  Search(grid, nullptr, {});
  ASSERT_NE(numbers(), found);

  TRootCls* root = orvcodeh::Registry();
  ASSERT_EQ(root->Compile(QStringLiteral("procedure Narrow(L: TOrvZeosSPList; F: String);\n"
                                         "begin\n  L.SetParam('FILTER', F, True);\nend;\n"
                                         "begin end.")),
            QString());
  auto* narrow = dynamic_cast<TEntryItem*>(root->FindOwnItem(QStringLiteral("Narrow")));
  ASSERT_NE(narrow, nullptr);
  VariantArgs args{orvcls::ObjToVar(docs), Variant(text)};
  narrow->Call(nullptr, args);
  client().Drain();
  EXPECT_EQ(numbers(), found);
  EXPECT_EQ(filter->Text(), text);

  Search(grid, nullptr, {}, {}, true);
  EXPECT_EQ(condition, searched.mid(searched.indexOf(QLatin1Char(']')) + 1).trimmed());
  EXPECT_EQ(numbers(), found);
  EXPECT_EQ(list->GroupBox->Caption(), searched);
}

// A search belongs to the register it was made in: "Договоры" opened next lists all its rows,
// its caption and its search form tell of no search, and back in "Счета" the search is there
// again.
TEST_F(Accountant, ASearchStaysWithItsRegister) {
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  const QString plain = list->GroupBox->Caption();
  Search(grid, "DOCDATE", QStringLiteral("01.03.2024..31.03.2024"));
  const QString searched = list->GroupBox->Caption();
  ASSERT_NE(searched, plain) << "the caption tells of the search";
  const QString told = searched.mid(searched.indexOf(QLatin1Char(']')) + 1).trimmed();
  ASSERT_FALSE(told.isEmpty()) << searched.toStdString();

  const auto unsearched = [&](const QString& where) {
    SCOPED_TRACE(where.toStdString());
    Settle();  // the count shows once the list is read
    const int all = Sql("SELECT count(*) FROM documents WHERE " + where).toInt();
    EXPECT_EQ(grid->DataSet()->RecordCount(), all) << where.toStdString();
    const QString caption = list->GroupBox->Caption();
    EXPECT_TRUE(caption.trimmed().endsWith(QStringLiteral("[%1]").arg(all)))
        << caption.toStdString();
    EXPECT_FALSE(caption.contains(told)) << caption.toStdString();
  };
  Reach({200, 240});
  ASSERT_EQ(Panel<TGridFrame>("GridFrame"), list) << "one panel for the registers";
  unsearched(QStringLiteral("typeid = 4"));
  Shot(QStringLiteral("buh-contracts-unsearched.png"));
  Search(grid, nullptr, {}, {}, true);
  EXPECT_TRUE(condition.isEmpty()) << condition.toStdString();
  unsearched(QStringLiteral("typeid = 4"));
  // A search of its own here: back in "Счета" the caption tells of the search of "Счета".
  Search(grid, "DOCDATE", QStringLiteral("01.12.2023..31.12.2023"));
  ASSERT_NE(list->GroupBox->Caption().mid(list->GroupBox->Caption().indexOf(QLatin1Char(']'))),
            searched.mid(searched.indexOf(QLatin1Char(']'))));

  Reach({200, 210});
  Settle();
  const int march = Sql(
      "SELECT count(*) FROM documents WHERE typeid = 1 AND docdate BETWEEN '2024-03-01' AND "
      "'2024-03-31'").toInt();
  EXPECT_EQ(grid->DataSet()->RecordCount(), march);
  EXPECT_EQ(list->GroupBox->Caption(), searched);
  EXPECT_EQ(client().BoxTexts(), QStringList());
}

// Registers share their panel, yet each keeps its own order and hidden columns: a title clicked
// in "Счета" leaves "Договоры" in its own order, the date hidden in "Договоры" is still shown
// in "Счета", and each comes back as it was left.
TEST_F(Accountant, EachRegisterKeepsItsOwnOrderAndColumns) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh"))) << client().BoxTexts().join("|").toStdString();
  const auto nums = [](TDataSet* ds) {
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName("NUM")->AsString();
    ds->First();
    return out.join('|');
  };
  const auto ordered = [](const char* where, const char* order) {
    return Sql(QStringLiteral("SELECT string_agg(num, '|' ORDER BY %2) FROM documents WHERE %1")
                   .arg(QLatin1String(where), QLatin1String(order)));
  };
  const char* invoices = "typeid = 1 AND docdate >= date '2024-01-01'";
  const char* contracts = "typeid = 4";

  Reach({200, 210});
  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr) << client().BoxTexts().join("|").toStdString();
  TOrvDBGrid* grid = list->DBGrid;
  QTest::qWait(150);  // the user reads the list first: a click at once ends a column drag
  ClickAt(grid, Title(grid, "NUM"));
  const QString byNum = nums(grid->DataSet());
  ASSERT_NE(byNum, ordered(invoices, "docdate, id"));

  Reach({200, 240});
  ASSERT_EQ(Panel<TGridFrame>("GridFrame"), list) << "one panel for the registers";
  EXPECT_EQ(nums(grid->DataSet()), ordered(contracts, "docdate, id"));
  ASSERT_GE(Column(grid, "DOCDATE"), 0);
  RightClickAt(Area(grid)->viewport(), Cell(grid, "DOCDATE", 1));
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr) << "a right click shows the grid's menu";
  QString hide;
  for (const QString& item : MenuCaptions(menu))
    if (item.startsWith(S("Скрыть"))) hide = item;
  // The date's title is padded to the two-line titles beside it; the menu names it as it reads.
  EXPECT_EQ(hide, S("Скрыть \"Дата\""));
  ASSERT_TRUE(ClickMenuItem(menu, hide)) << MenuCaptions(menu).join("|").toStdString();
  Settle();
  EXPECT_EQ(Column(grid, "DOCDATE"), -1) << hide.toStdString();
  Shot(QStringLiteral("buh-contracts-own-columns.png"));

  Reach({200, 210});
  EXPECT_EQ(nums(grid->DataSet()), byNum) << "the invoices keep their order";
  EXPECT_GE(Column(grid, "DOCDATE"), 0) << "and their columns";
  Shot(QStringLiteral("buh-invoices-own-order.png"));

  Reach({200, 240});
  EXPECT_EQ(nums(grid->DataSet()), ordered(contracts, "docdate, id"));
  EXPECT_EQ(Column(grid, "DOCDATE"), -1);

  // Another kind of list in between builds the panel anew: it takes nothing of the registers',
  // and they come back with their own.
  Reach({100, 110});
  auto* orgs = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(orgs, nullptr);
  EXPECT_EQ(orgs->DBGrid->DataSet()->RecordCount(), Sql("SELECT count(*) FROM orgs").toInt());
  Reach({200, 210});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(nums(list->DBGrid->DataSet()), byNum);
  Reach({200, 240});
  EXPECT_EQ(Column(list->DBGrid, "DOCDATE"), -1);
  EXPECT_EQ(client().BoxTexts(), QStringList());
}

// The reports of "Отчёты по документам" come from a list with no statements to write them:
// neither F2 nor typing opens an editor there, so nothing is typed only to be lost at save;
// the user is told why.
TEST_F(Accountant, AListWithNothingToWriteOpensNoEditor) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh"))) << client().BoxTexts().join("|").toStdString();
  Reach({300, 330});
  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr) << client().BoxTexts().join("|").toStdString();
  TOrvDBGrid* grid = list->DBGrid;
  ASSERT_TRUE(grid->DataSet() != nullptr && grid->DataSet()->RecordCount() > 0);
  ASSERT_GE(Column(grid, "NAME"), 0);
  const QString before = grid->DataSet()->FieldByName("NAME")->AsString();
  ClickAt(grid, Cell(grid, "NAME", 1));
  QTest::keyClick(Area(grid), Qt::Key_F2);
  QTest::keyClicks(Area(grid), QStringLiteral("x"));
  Settle();
  auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
  EXPECT_FALSE(editor != nullptr && editor->isVisible());
  EXPECT_EQ(grid->DataSet()->State(), dsBrowse);
  EXPECT_EQ(grid->DataSet()->FieldByName("NAME")->AsString(), before);
  // The refused keys say why, and nothing else is said.
  EXPECT_FALSE(client().BoxTexts().isEmpty());
  EXPECT_EQ(client().BoxTexts().filter(QStringLiteral("Редактирование запрещено!")),
            client().BoxTexts());
  Shot(QStringLiteral("buh-reports-read-only.png"));
}

// The item's parameters below the register: a click on one of them leaves the register and
// the user's place in it as they were; the accountant's F2 and typing on the period start
// open no editor that would take the keys and drop them (nothing writes the parameters back),
// and typing on a name finds the parameter.
TEST_F(Accountant, TheItemsParametersAreReadWhereTheyStand) {
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* docGrid = list->DBGrid;
  ClickAt(docGrid, Cell(docGrid, "NUM", 5));
  TDataSet* docs = docGrid->DataSet();
  const int doc = docs->FieldByName("ID")->AsInteger();
  auto* params = Panel<TParamFrame>("ParamsFrame");
  ASSERT_NE(params, nullptr);
  TOrvDBGrid* grid = params->DBGrid;
  TDataSet* table = params->ParamTable();
  ASSERT_TRUE(table != nullptr && table->RecordCount() == 2);
  ASSERT_EQ(table->FieldByName("ROOTID")->AsString(), S("НАЧАЛОПЕРИОДА"));

  ClickAt(grid, Cell(grid, "ROOTID", 2));
  EXPECT_EQ(table->FieldByName("ROOTID")->AsString(), S("ТИПДОКУМЕНТА"));
  EXPECT_EQ(docGrid->DataSet(), docs);
  EXPECT_EQ(docs->FieldByName("ID")->AsInteger(), doc) << "the register kept its place";

  ClickAt(grid, Cell(grid, "VDATE", 1));
  ASSERT_EQ(grid->SelectedField(), table->FieldByName("VDATE"));
  ASSERT_EQ(table->FieldByName("ROOTID")->AsString(), S("НАЧАЛОПЕРИОДА"));
  const double start = table->FieldByName("VDATE")->AsDateTime();
  QTest::keyClick(Area(grid), Qt::Key_F2);
  QTest::keyClicks(Area(grid), QStringLiteral("01.06.2024"));
  Settle();
  auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
  EXPECT_FALSE(editor != nullptr && editor->isVisible());
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->FieldByName("VDATE")->AsDateTime(), start);

  ClickAt(grid, Cell(grid, "ROOTID", 1));
  TypeText(Area(grid), S("Т"));
  Settle();
  editor = Area(grid)->viewport()->findChild<QLineEdit*>();
  EXPECT_FALSE(editor != nullptr && editor->isVisible());
  EXPECT_EQ(table->FieldByName("ROOTID")->AsString(), S("ТИПДОКУМЕНТА"));
  EXPECT_EQ(docs->FieldByName("ID")->AsInteger(), doc);
  // F2 and the typed date are refused with the reason; the found name says nothing.
  EXPECT_FALSE(client().BoxTexts().isEmpty());
  EXPECT_EQ(client().BoxTexts().filter(QStringLiteral("Редактирование запрещено!")),
            client().BoxTexts());
}

// A new invoice typed into the register: its number, its date and its organisation by the
// first letters of the name, then Ctrl+S. The row stays new until saved, and is saved as an
// invoice, the register's kind, though the register shows no kind.
TEST_F(Accountant, ANewInvoiceIsTypedIntoTheRegister) {
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* docs = grid->DataSet();
  ASSERT_LT(Column(grid, "TYPENAME"), 0) << "the register shows no kind";
  ClickAt(grid, Cell(grid, "NUM", 3));
  QTest::keyClick(Area(grid), Qt::Key_Insert);
  Settle();
  ASSERT_EQ(docs->State(), dsInsert);
  auto next = [&] {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && Area(grid)->isAncestorOf(focus) ? focus : Area(grid),
                    Qt::Key_Tab);
    Settle();
  };
  TypeText(Area(grid), QStringLiteral("СЧ-9001"));
  next();
  TypeText(Area(grid), QStringLiteral("15.03.2024"));
  next();
  ASSERT_EQ(grid->SelectedField(), docs->FieldByName("ORG"));
  TypeText(Area(grid), QStringLiteral("Кафе"));
  EXPECT_EQ(docs->State(), dsInsert) << client().BoxTexts().join("|").toStdString();
  const QString cafe = Sql(QStringLiteral("SELECT id FROM orgs WHERE name LIKE 'Кафе%'"));
  EXPECT_EQ(docs->FieldByName("ORGID")->AsString(), cafe);
  Shot(QStringLiteral("buh-new-invoice.png"));
  AnswerYes();
  QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  EXPECT_EQ(Sql(QStringLiteral("SELECT typeid || ' ' || orgid || ' ' || docdate FROM documents "
                               "WHERE num = 'СЧ-9001'")),
            QStringLiteral("1 %1 2024-03-15").arg(cafe))
      << client().BoxTexts().join("|").toStdString();
  // Saved, the row shows what the server gave it, and stays current.
  EXPECT_EQ(docs->FieldByName("ID")->AsString(),
            Sql(QStringLiteral("SELECT id FROM documents WHERE num = 'СЧ-9001'")));
  EXPECT_EQ(docs->FieldByName("TYPENAME")->AsString(), S("Счёт"));
  EXPECT_EQ(docs->FieldByName("STATENAME")->AsString(),
            Sql(QStringLiteral("SELECT s.name FROM documents d JOIN states s ON s.id = d.stateid "
                               "WHERE d.num = 'СЧ-9001'")));
}

// A line added below the last of invoice СЧ-1 ("Счёт"): Down on the last row, the good by the
// first letters of its name, the quantity, Ctrl+S. The line is the invoice's, numbered after
// its last one, and priced as its good.
TEST_F(Accountant, ALineIsAddedToTheInvoice) {
  TOrvDBGrid* grid = OpenInvoiceLines();
  ASSERT_NE(grid, nullptr);
  TDataSet* lines = grid->DataSet();
  const int count = lines->RecordCount();
  ASSERT_EQ(count, Sql("SELECT count(*) FROM lines WHERE docid = 1").toInt());
  ClickAt(grid, Cell(grid, "GOOD", count));
  QTest::keyClick(Area(grid), Qt::Key_Down);
  Settle();
  ASSERT_EQ(lines->State(), dsInsert);
  TypeText(Area(grid), S("Гвозди"));
  const QString good = lines->FieldByName("GOODID")->AsString();
  ASSERT_FALSE(good.isEmpty());
  ClickAt(grid, Cell(grid, "QTY", count + 1));
  TypeText(Area(grid), QStringLiteral("3"));
  AnswerYes();
  QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  EXPECT_EQ(Sql(QStringLiteral("SELECT l.lineno || ' ' || l.goodid || ' ' || l.qty || ' ' || "
                               "(l.price = g.price) FROM lines l JOIN goods g ON g.id = l.goodid "
                               "WHERE l.docid = 1 ORDER BY l.lineno DESC LIMIT 1")),
            QStringLiteral("%1 %2 3.000 true").arg(count + 1).arg(good))
      << client().BoxTexts().join("|").toStdString();
  // The card above the lines shows the totals the server counted with the new line.
  auto* card = Panel<TRecGridFrame>("DocFrame");
  ASSERT_NE(card, nullptr);
  TDataSet* doc = card->DBGrid->DataSet();
  EXPECT_DOUBLE_EQ(doc->FieldByName("SUMMA")->AsFloat(),
                   Sql("SELECT summa FROM documents WHERE id = 1").toDouble());
  EXPECT_DOUBLE_EQ(doc->FieldByName("VAT")->AsFloat(),
                   Sql("SELECT vat FROM documents WHERE id = 1").toDouble());
  Shot(QStringLiteral("buh-new-line.png"));
}

// "Счёт" follows the register: the invoice the register stands on is the one whose card and
// lines it shows, the card naming it by its number; another invoice chosen, another card.
TEST_F(Accountant, TheInvoiceItemShowsTheRegistersInvoice) {
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  for (int row : {3, 5}) {
    SCOPED_TRACE(row);
    Reach({200, 210});
    list = Panel<TGridFrame>("GridFrame");
    ASSERT_NE(list, nullptr);
    ClickAt(list->DBGrid, Cell(list->DBGrid, "NUM", row));
    const QString id = list->DBGrid->DataSet()->FieldByName("ID")->AsString();
    const QString num = list->DBGrid->DataSet()->FieldByName("NUM")->AsString();
    ASSERT_NE(id, "1");
    Reach({200, 210, 2101});
    auto* card = Panel<TRecGridFrame>("DocFrame");
    list = Panel<TGridFrame>("GridFrame");
    ASSERT_TRUE(card != nullptr && list != nullptr);
    EXPECT_TRUE(card->Visible());
    EXPECT_EQ(card->DBGrid->DataSet()->FieldByName("NUM")->AsString(), num);
    TDataSet* lines = list->DBGrid->DataSet();
    EXPECT_EQ(lines->RecordCount(),
              Sql(QStringLiteral("SELECT count(*) FROM lines WHERE docid = %1").arg(id)).toInt());
    for (lines->First(); !lines->Eof(); lines->Next())
      ASSERT_EQ(lines->FieldByName("DOCID")->AsString(), id);
  }
  Shot(QStringLiteral("buh-invoice-card.png"));
}

// A register keeps its place across the trip to its document item and back: the search that
// narrowed it and the row chosen. Another register starts without that search; back again,
// it is there.
TEST_F(Accountant, ARegisterKeepsItsSearchAndRowAcrossItsDocumentItem) {
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  Search(list->DBGrid, "DOCDATE", QStringLiteral("01.03.2024..31.03.2024"));
  TDataSet* docs = list->DBGrid->DataSet();
  const int found = docs->RecordCount();
  ASSERT_GT(found, 4);
  ASSERT_LT(found, Sql("SELECT count(*) " + kInvoices2024).toInt());
  ClickAt(list->DBGrid, Cell(list->DBGrid, "NUM", 4));
  const QString id = docs->FieldByName("ID")->AsString();
  const QString count = QStringLiteral(" [%1]").arg(found);
  const QString searched = list->GroupBox->Caption();
  ASSERT_GT(searched.indexOf(count) + count.size(), 0);
  ASSERT_FALSE(searched.mid(searched.indexOf(count) + count.size()).trimmed().isEmpty())
      << "the caption tells of the search: " << searched.toStdString();
  const auto back = [&](const char* step) {
    SCOPED_TRACE(step);
    ClickNode(Frame()->DBTreeView, 210);
    Settle();
    list = Panel<TGridFrame>("GridFrame");
    ASSERT_NE(list, nullptr);
    docs = list->DBGrid->DataSet();
    EXPECT_EQ(docs->RecordCount(), found);
    EXPECT_EQ(docs->FieldByName("ID")->AsString(), id);
    EXPECT_EQ(list->GroupBox->Caption(), searched);
  };

  Reach({200, 210, 2101});
  auto* card = Panel<TRecGridFrame>("DocFrame");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->DBGrid->DataSet()->FieldByName("ID")->AsString(), id);
  back("from the invoice's card");

  ClickNode(Frame()->DBTreeView, 230);
  Settle();
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->DBGrid->DataSet()->RecordCount(),
            Sql("SELECT count(*) FROM documents WHERE typeid = 3").toInt())
      << "the payment orders unsearched";
  back("from another register");
  EXPECT_EQ(client().BoxTexts(), QStringList());
}

// A document item opened before its register was ever opened shows a document of its kind,
// its card and its own lines, never an empty card.
TEST_F(Accountant, ADocumentItemOpenedFirstShowsADocument) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh")));
  for (const auto& [item, kind] : {std::pair{2201, 2}, std::pair{2302, 3}, std::pair{2401, 4}}) {
    SCOPED_TRACE(item);
    Reach({200, item / 10, item});
    auto* card = Panel<TRecGridFrame>("DocFrame");
    auto* list = Panel<TGridFrame>("GridFrame");
    ASSERT_TRUE(card != nullptr && list != nullptr);
    EXPECT_TRUE(card->Visible());
    TDataSet* doc = card->DBGrid->DataSet();
    ASSERT_TRUE(doc != nullptr && doc->Active());
    ASSERT_EQ(doc->RecordCount(), 1);
    const QString id = doc->FieldByName("ID")->AsString();
    EXPECT_EQ(Sql(QStringLiteral("SELECT typeid FROM documents WHERE id = %1").arg(id)),
              QString::number(kind));
    EXPECT_FALSE(doc->FieldByName("NUM")->AsString().isEmpty());
    TDataSet* lines = list->DBGrid->DataSet();
    EXPECT_EQ(lines->RecordCount(),
              Sql(QStringLiteral("SELECT count(*) FROM lines WHERE docid = %1").arg(id)).toInt());
    for (lines->First(); !lines->Eof(); lines->Next())
      ASSERT_EQ(lines->FieldByName("DOCID")->AsString(), id);
  }
  EXPECT_EQ(client().BoxTexts(), QStringList());
}

// Invoice СЧ-1's lines while another user works on the same data: a good picked in a cell that
// is removed before Ctrl+S, and a line deleted that is gone already. Each is said as it is and
// nothing is reported saved that was not.
TEST_F(Accountant, AGoodOrALineGoneMeanwhileIsSaidSo) {
  const QString good = Sql(QStringLiteral(
      "INSERT INTO goods (name, unitid, price) SELECT 'Ящик пробный', min(id), 5 FROM units "
      "RETURNING id"));
  TOrvDBGrid* grid = OpenInvoiceLines();
  ASSERT_NE(grid, nullptr);
  TDataSet* lines = grid->DataSet();
  const QString first =
      QStringLiteral("SELECT goodid || ' ' || summa FROM lines WHERE docid = 1 AND lineno = 1");
  const QString kept = Sql(first);
  const QString totals = QStringLiteral("SELECT summa || ' ' || vat FROM documents WHERE id = 1");
  const QString keptTotals = Sql(totals);

  ClickAt(grid, Cell(grid, "GOOD", 1));
  TypeText(Area(grid), S("Ящик п"));
  ASSERT_EQ(lines->FieldByName("GOODID")->AsString(), good);
  Sql(QStringLiteral("DELETE FROM goods WHERE id = %1").arg(good));
  int boxes = client().BoxTexts().size();
  AnswerYes();
  QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  EXPECT_TRUE(client().BoxTexts().mid(boxes).join("|").contains(S("Товар %1 не найден").arg(good)))
      << client().BoxTexts().mid(boxes).join("|").toStdString();
  EXPECT_EQ(Sql(first), kept);
  QTest::keyClick(Area(grid), Qt::Key_Escape);
  Settle();
  ASSERT_EQ(lines->State(), dsBrowse);

  ClickAt(grid, Cell(grid, "GOOD", 2));
  const QString gone = lines->FieldByName("ID")->AsString();
  Sql(QStringLiteral("DELETE FROM lines WHERE id = %1").arg(gone));
  boxes = client().BoxTexts().size();
  DeleteAndSave(grid);
  const QString said = client().BoxTexts().mid(boxes).join("|");
  EXPECT_TRUE(said.contains(S("Строка %1 не найдена").arg(gone))) << said.toStdString();
  EXPECT_FALSE(said.contains(S("Нет права"))) << said.toStdString();
  EXPECT_EQ(Sql(totals), keptTotals);
  Shot(QStringLiteral("buh-line-gone.png"));
}

// An invoice another user deleted while the register showed it: its number changed in the
// cell and Ctrl+S says the invoice is gone, not that the accountant lacks a right.
TEST_F(Accountant, AnInvoiceDeletedMeanwhileIsSaidGone) {
  TOrvDBGrid* grid = nullptr;
  const QString gone = ClickSecondInvoice(grid);
  ASSERT_NE(grid, nullptr);
  Sql(QStringLiteral("UPDATE documents SET baseid = NULL WHERE baseid = %1").arg(gone));
  Sql(QStringLiteral("DELETE FROM documents WHERE id = %1").arg(gone));
  const QString said = RetypeAndSave(grid, QStringLiteral("9"), false);
  EXPECT_TRUE(said.contains(S("Запись не найдена"))) << said.toStdString();
  EXPECT_FALSE(said.contains(S("Нет права"))) << said.toStdString();
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM documents WHERE id = %1").arg(gone)),
            QStringLiteral("0"));
}

// Another user saved a change of the same row while the accountant edited it: Ctrl+S refuses
// the stale row in words instead of writing it over the other's change, in the register (the
// organisation changed meanwhile) and in an invoice's lines (the price changed meanwhile).
TEST_F(Accountant, ARowChangedMeanwhileIsNotWrittenOver) {
  TOrvDBGrid* grid = nullptr;
  const QString doc = ClickSecondInvoice(grid);
  ASSERT_NE(grid, nullptr);
  const QString org = QStringLiteral("SELECT num || ' ' || orgid FROM documents WHERE id = %1");
  Sql(QStringLiteral("UPDATE documents SET orgid = (SELECT min(id) FROM orgs WHERE id <> orgid) "
                     "WHERE id = %1")
          .arg(doc));
  const QString theirs = Sql(org.arg(doc));
  const QString said = RetypeAndSave(grid, QStringLiteral("9"), false);
  EXPECT_TRUE(said.contains(S("изменён другим пользователем"))) << said.toStdString();
  EXPECT_EQ(Sql(org.arg(doc)), theirs);
}

// A field that may be empty, filled by another user meanwhile: the accountant's save of the
// row as read goes through (the empty values read compare as empty), the next one after the
// other's change is refused and the other's value stays; an invoice's note in the register, an
// organisation's phone in the directory.
TEST_F(Accountant, AnEmptyFieldFilledMeanwhileIsNotWrittenOver) {
  const auto twice = [&](TOrvDBGrid* grid, const char* field, const char* table, const char* column,
                         const char* value, const char* refusal) {
    SCOPED_TRACE(table);
    ClickAt(grid, Cell(grid, QString::fromUtf8(field), 2));
    const QString id = grid->DataSet()->FieldByName("ID")->AsString();
    const QString row =
        QStringLiteral("SELECT %1 || ' ' || coalesce(%2, '-') FROM %3 WHERE id = %4")
            .arg(QString::fromUtf8(field).toLower(), column, table, id);
    const QString was = Sql(row);
    QString said = RetypeAndSave(grid, QStringLiteral("9"), false);
    EXPECT_FALSE(said.contains(S("другим пользователем"))) << said.toStdString();
    EXPECT_NE(Sql(row), was) << said.toStdString();
    Sql(QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE id = %4").arg(table, column, S(value), id));
    const QString theirs = Sql(row);
    said = RetypeAndSave(grid, QStringLiteral("8"), false);
    EXPECT_TRUE(said.contains(S(refusal))) << said.toStdString();
    EXPECT_EQ(Sql(row), theirs);
    // The refused change is given up before the next list.
    QTest::keyClick(Area(grid), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(grid->DataSet()->State(), dsBrowse);
  };
  TGridFrame* list = OpenInvoices();
  ASSERT_NE(list, nullptr);
  ClickAt(list->DBGrid, Cell(list->DBGrid, "NUM", 2));
  ASSERT_EQ(Sql(QStringLiteral("SELECT note IS NULL FROM documents WHERE id = %1")
                    .arg(list->DBGrid->DataSet()->FieldByName("ID")->AsString())),
            QStringLiteral("t"))
      << "an invoice without a note";
  twice(list->DBGrid, "NUM", "documents", "note", "Их примечание", "изменён другим пользователем");
  Reach({100, 110});
  auto* orgs = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(orgs, nullptr);
  twice(orgs->DBGrid, "NAME", "orgs", "phone", "+7 000", "изменена другим пользователем");
}

// An organisation's KPP cell opened and left with Escape, then its name opened and typed on:
// the name's editor holds the whole name (the KPP's nine-character limit does not cut it), and
// Ctrl+S saves the name as typed.
TEST_F(Accountant, ANameEditedAfterAShortCellIsSavedWhole) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh")));
  Reach({100, 110});
  auto* orgs = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(orgs, nullptr);
  TOrvDBGrid* grid = orgs->DBGrid;
  ClickAt(grid, Cell(grid, "KPP", 2));
  const QString name = grid->DataSet()->FieldByName("NAME")->AsString();
  ASSERT_GT(name.size(), 9);
  QTest::keyClick(Area(grid), Qt::Key_F2);
  Settle();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  Settle();
  ClickAt(grid, Cell(grid, "NAME", 2));
  QTest::keyClick(Area(grid), Qt::Key_F2);
  Settle();
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_End);
  TypeText(editor, S(" и Ко"));
  AnswerYes();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  EXPECT_EQ(Sql(QStringLiteral("SELECT name FROM orgs WHERE id = %1")
                    .arg(grid->DataSet()->FieldByName("ID")->AsString())),
            name + S(" и Ко"))
      << client().BoxTexts().join("|").toStdString();
}

TEST_F(Accountant, ALineChangedMeanwhileIsNotWrittenOver) {
  TOrvDBGrid* grid = OpenInvoiceLines();
  ASSERT_NE(grid, nullptr);
  ClickAt(grid, Cell(grid, "QTY", 2));
  TDataSet* lines = grid->DataSet();
  const QString id = lines->FieldByName("ID")->AsString();
  const QString line =
      QStringLiteral("SELECT qty || ' ' || price FROM lines WHERE id = %1").arg(id);
  Sql(QStringLiteral("UPDATE lines SET price = price + 1 WHERE id = %1").arg(id));
  const QString theirs = Sql(line);
  const QString said = RetypeAndSave(grid, QStringLiteral("7"), true);
  EXPECT_TRUE(said.contains(S("Строка %1 документа СЧ-1 изменена другим пользователем")
                                .arg(lines->FieldByName("LINENO")->AsString())))
      << said.toStdString();
  EXPECT_EQ(Sql(line), theirs);
}

// Sums include VAT ("Сумма с НДС", "В т.ч. НДС"): a line's VAT is its sum's share, on the
// loaded invoices and waybills and on a line whose quantity the accountant retypes; the
// invoice's totals follow its lines, in the database and in the register after F9.
TEST_F(Accountant, ALinesVatIsTheShareOfItsSum) {
  const QString share = QStringLiteral(
      "SELECT count(*) FROM lines l JOIN goods g ON g.id = l.goodid "
      "WHERE l.vat <> round(l.summa * g.vatrate / (100 + g.vatrate), 2)");
  EXPECT_EQ(Sql(share), QStringLiteral("0"));
  TOrvDBGrid* grid = OpenInvoiceLines();
  ASSERT_NE(grid, nullptr);
  TDataSet* lines = grid->DataSet();
  ClickAt(grid, Cell(grid, "QTY", 1));
  QTest::keyClick(Area(grid), Qt::Key_F2);
  Settle();
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  TypeText(editor, QStringLiteral("7"));
  AnswerYes();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  ASSERT_EQ(Sql(QStringLiteral("SELECT qty FROM lines WHERE docid = 1 AND lineno = 1")),
            QStringLiteral("7.000"))
      << client().BoxTexts().join("|").toStdString();
  EXPECT_EQ(Sql(share), QStringLiteral("0"));
  EXPECT_EQ(
      Sql(QStringLiteral(
          "SELECT (summa = (SELECT sum(summa) FROM lines WHERE docid = 1)) || ' ' || "
          "(vat = (SELECT sum(vat) FROM lines WHERE docid = 1)) FROM documents WHERE id = 1")),
      QStringLiteral("true true"));
  QTest::keyClick(Area(grid), Qt::Key_F9);
  Settle();
  EXPECT_DOUBLE_EQ(
      lines->FieldByName("VAT")->AsFloat(),
      Sql(QStringLiteral("SELECT vat FROM lines WHERE docid = 1 AND lineno = 1")).toDouble());

  Reach({200, 210});
  auto* invoices = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(invoices, nullptr);
  TDataSet* docs = invoices->DBGrid->DataSet();
  ASSERT_TRUE(docs != nullptr && docs->Active());
  // Rates are 10 and 20%: the share included is at most a sixth (lines rounded: by cents).
  const QString shown =
      QStringLiteral(" FROM documents WHERE id = %1").arg(docs->FieldByName("ID")->AsInteger());
  EXPECT_DOUBLE_EQ(docs->FieldByName("VAT")->AsFloat(),
                   Sql(QStringLiteral("SELECT vat") + shown).toDouble());
  EXPECT_LE(docs->FieldByName("VAT")->AsFloat(), docs->FieldByName("SUMMA")->AsFloat() / 6 + 0.05);
}

// "Скрыть" on a column of "Счета", whose layout the accountant keeps as his own, then
// "Сохранить настройки": the column is stored hidden, and his next login shows it so;
// "Настройки по умолчанию" then brings back the list's own layout.
TEST_F(Accountant, AColumnHiddenIsSavedHidden) {
  Sql("CREATE TABLE kept_setup_fields AS SELECT * FROM gridsetupfields WHERE setupid = 1");
  const auto menuItem = [this](TOrvDBGrid* grid, const char* field, const QString& caption) {
    RightClickAt(Area(grid)->viewport(), Cell(grid, field, 1));
    QMenu* menu = ShownMenu();
    EXPECT_TRUE(ClickMenuItem(menu, caption)) << MenuCaptions(menu).join("|").toStdString();
    Settle();
  };
  TGridFrame* list = OpenList(QStringLiteral("buh"), {200, 210});
  ASSERT_NE(list, nullptr);
  ASSERT_GE(Column(list->DBGrid, "SUMMA"), 0);
  menuItem(list->DBGrid, "SUMMA", S("Скрыть \"Сумма с НДС\""));
  ASSERT_EQ(Column(list->DBGrid, "SUMMA"), -1);
  menuItem(list->DBGrid, "NUM", S("Сохранить настройки"));
  EXPECT_EQ(client().BoxTexts(), QStringList());
  EXPECT_EQ(Sql("SELECT fieldvisible FROM gridsetupfields WHERE setupid = 1 AND rootid = 'SUMMA'"),
            "0");
  EXPECT_EQ(Sql("SELECT fieldvisible FROM gridsetupfields WHERE setupid = 1 AND rootid = 'ORG'"),
            "1");

  Restart();
  list = OpenList(QStringLiteral("buh"), {200, 210});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Column(list->DBGrid, "SUMMA"), -1) << "the next login keeps it hidden";
  EXPECT_GE(Column(list->DBGrid, "ORG"), 0);

  // "Настройки по умолчанию" drops his setup and shows the list as it comes, every column its
  // layout shows back, the one hidden from the menu now as well.
  menuItem(list->DBGrid, "NUM", S("Скрыть \"Номер\""));
  ASSERT_EQ(Column(list->DBGrid, "NUM"), -1);
  menuItem(list->DBGrid, "ORG", S("Настройки по умолчанию"));
  EXPECT_EQ(Sql("SELECT count(*) FROM gridsetups WHERE id = 1"), "0");
  EXPECT_GE(Column(list->DBGrid, "NUM"), 0);
  EXPECT_GE(Column(list->DBGrid, "SUMMA"), 0);
  Sql("INSERT INTO gridsetups (id, uid, rootid, name, userflag) "
      "VALUES (1, 2, 'документы', 'Бухгалтерия: документы', 1) ON CONFLICT DO NOTHING; "
      "INSERT INTO gridsetupitemcs VALUES (1, -45150, '1'), (1, -45110, '210') "
      "ON CONFLICT DO NOTHING; "
      "DELETE FROM gridsetupfields WHERE setupid = 1; "
      "INSERT INTO gridsetupfields SELECT * FROM kept_setup_fields; DROP TABLE kept_setup_fields");
}

// A colleague holds the invoice in an open transaction: the save waits for him with the window
// painted and the status bar's clock going, then gives up in the system's words, the number
// typed still in the cell.
TEST_F(Accountant, ASaveWaitingForAColleagueKeepsTheWindowPainted) {
  const QString role =
      QStringLiteral("ALTER ROLE buh IN DATABASE %1 ").arg(testsupport::DemoDatabase());
  Sql(role + "SET lock_timeout = '1500ms'");
  const struct Reset {
    QString sql;
    ~Reset() { Sql(sql); }
  } reset{role + "RESET lock_timeout"};
  TOrvDBGrid* grid = nullptr;
  const QString doc = ClickSecondInvoice(grid);
  ASSERT_NE(grid, nullptr);
  const QString num = QStringLiteral("SELECT num FROM documents WHERE id = %1").arg(doc);
  const QString before = Sql(num);
  TZConnection colleague(nullptr);
  colleague.SetHostName(testsupport::PgHost());
  colleague.SetDatabase(testsupport::DemoDatabase());
  colleague.SetUser(testsupport::PgUser());
  colleague.Connect();
  colleague.StartTransaction();
  colleague.ExecuteDirect(
      QStringLiteral("SELECT 1 FROM documents WHERE id = %1 FOR UPDATE").arg(doc));

  // While the save waits, the window is asked to paint again (as when a window dragged over
  // it goes away): what it paints meanwhile is counted, and the clock's text is looked at.
  TBrowForm* w = client().Window();
  w->ClockTimer->SetInterval(50);
  TStatusPanel* clock = w->StatusBar->Panels()->Items(1);
  int asked = 0, painted = 0;
  QString clockShown, orgShown;
  bool busy = true;
  const QString orgBefore = grid->DataSet()->FieldByName("ORG")->DisplayText();
  struct PaintCount : QObject {
    QWidget* window;
    int& painted;
    PaintCount(QWidget* w, int& p) : window(w), painted(p) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      auto* widget = qobject_cast<QWidget*>(o);
      if (e->type() == QEvent::Paint && DbStatementWaiting() && widget != nullptr &&
          widget->window() == window)
        ++painted;
      return false;
    }
  } count(w->Widget(), painted);
  qApp->installEventFilter(&count);
  QTimer expose;
  QObject::connect(&expose, &QTimer::timeout, [&] {
    if (!DbStatementWaiting()) return;
    if (++asked == 1)
      clock->SetText(QString());
    else if (clockShown.isEmpty())
      clockShown = clock->Text();
    busy = busy && Screen()->Cursor() == crSQLWait;
    if (asked == 2) orgShown = grid->DataSet()->FieldByName("ORG")->DisplayText();
    w->Widget()->update();
  });
  expose.start(150);
  const QString said = RetypeAndSave(grid, before + "9", true);
  expose.stop();
  qApp->removeEventFilter(&count);
  w->ClockTimer->SetInterval(1000);
  colleague.Rollback();

  EXPECT_GE(asked, 3);
  EXPECT_GE(painted, asked - 1);
  EXPECT_FALSE(clockShown.isEmpty());
  EXPECT_TRUE(busy) << "the busy cursor throughout the wait";
  EXPECT_TRUE(
      said.contains(S("Время ожидания истекло\r(возможно, другой пользователь "
                      "измененяет те же данные, что и Вы)")))
      << said.toStdString();
  EXPECT_FALSE(said.contains("busy")) << said.toStdString();
  // The organisations' names painted meanwhile, and afterwards, without asking the server then.
  EXPECT_FALSE(orgShown.isEmpty());
  EXPECT_EQ(grid->DataSet()->FieldByName("ORG")->DisplayText(), orgBefore);
  EXPECT_EQ(grid->DataSet()->FieldByName("NUM")->AsString(), before + "9");
  EXPECT_EQ(Sql(num), before);
}

}  // namespace
