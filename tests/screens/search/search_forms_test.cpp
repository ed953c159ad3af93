// The search dialogs as a user meets them, offscreen: the search form over the demo's
// documents (a date period applied, a bad criterion keeping the dialog open), the value list
// with its type-ahead, the calculator's results, and the calendar editing the session date
// from the main window's menu.
#include "controls/data_grid.h"
#include "core/messages.h"
#include "controls/search_grid.h"
#include "db/metadata_registry.h"
#include "db/saved_searches.h"
#include "platform/rtl/regstore.h"
#include "db/live_connections.h"
#include "db/list_dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/grids.h"
#include "platform/ui/listboxes.h"
#include "platform/ui/toolbar.h"
#include "screens/calculator_form.h"
#include "screens/calendar_form.h"
#include "screens/main_window_login.h"
#include "screens/search_form.h"
#include "screens/search_value_form.h"
#include "script/application.h"
#include "script/function_components.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

#include <libpq-fe.h>

using uidriver::TClient;

namespace {

template <class F>
F* Make() {
  return static_cast<F*>(CreateComponentOfClass(F::StaticClass(), nullptr));
}

void Pending(TYA* args) {
  delete orvlib99::PendingArgs();
  orvlib99::PendingArgs() = args;
}

QString SessionDate() {
  const QByteArray conninfo =
      QStringLiteral("host=%1 dbname=%2 user=%3")
          .arg(testsupport::PgHost(), testsupport::DemoDatabase(), testsupport::PgUser())
          .toUtf8();
  PGconn* c = PQconnectdb(conninfo.constData());
  PGresult* r = PQexec(c,
                       "SELECT coalesce(s.spdate::text, '<null>') FROM sessions s JOIN users u "
                       "ON u.id = s.uid WHERE u.name = 'buh'");
  const QString v =
      PQntuples(r) == 0 ? QStringLiteral("<none>") : QString::fromUtf8(PQgetvalue(r, 0, 0));
  PQclear(r);
  PQfinish(c);
  return v;
}

class SearchForms : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    qputenv("ORV_REGISTRY_FILE", QFile::encodeName(testsupport::TempFolder() + "/registry"));
    ASSERT_TRUE(client.Login(S("buh"), S("buh")));
  }
  void TearDown() override {
    Application->SetModalDriver(nullptr);
    docs.reset();
    Pending(nullptr);
    testsupport::UseProgramRegistry();
  }
  // The documents list with a data grid over it, as the user works in it.
  TFDBGrid* OpenDocuments() {
    owner = std::make_unique<TComponent>(nullptr);
    docs = std::make_unique<TOrvZeosSPList>(nullptr);
    TListDesc* list = orvdblists::GetDescList()->FindListDesc(QString::fromUtf8("документы"));
    EXPECT_NE(list, nullptr);
    docs->SetConnection(orvzeosdb::GetConnection(
        orvmainf::FillCredentials(uidriver::DemoTemplate(), S("buh"), S("buh"))));
    docs->SetListIDText(list->AliasID());
    docs->SetProcExec(list->TableName() + QLatin1Char(' ') + list->Params);
    docs->ListControl()->SetDesc(list);
    docs->Open();
    auto* source = new TDataSource(owner.get());
    source->SetDataSet(docs.get());
    auto* grid = new TFDBGrid(owner.get());
    grid->AfterConstruction();
    grid->SetViewportSize(600, 300);
    grid->SetDataSource(source);
    return grid;
  }
  // Characters typed where the user's keys go: the search grid's cell editor once it shows.
  static void TypeText(QAbstractScrollArea* area, const QString& text) {
    for (const QChar c : text) {
      QWidget* target = area;
      if (auto* editor = area->viewport()->findChild<QLineEdit*>(); editor && editor->isVisible())
        target = editor;
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &release);
    }
  }
  // The form's criteria cleared ("Очистить") and the criterion cell of the property clicked:
  // its row, or -1.
  static int ClickCriterion(TSearchForm* s, const char* property) {
    TOrvSearchGrid* g = s->SearchGrid;
    QApplication::setActiveWindow(s->Widget());
    s->ClearBtn->Click();
    const int row = g->RowOfProperty(property);
    if (row < 0) return -1;
    const TRect cell = g->CellRect(1, row);
    auto* area = static_cast<QAbstractScrollArea*>(g->Widget());
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {},
                      QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    return row;
  }
  TClient client{uidriver::DemoTemplate()};
  std::unique_ptr<TComponent> owner;
  std::unique_ptr<TOrvZeosSPList> docs;
};

TEST_F(SearchForms, APeriodOnTheDocumentsIsAppliedAndABadDateKeepsTheDialog) {
  TFDBGrid* grid = OpenDocuments();
  const int all = docs->RecordCount();
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  int shown = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* s = static_cast<TSearchForm*>(f);
    TOrvSearchGrid* g = s->SearchGrid;
    const int row = g->RowOfProperty("DOCDATE");
    ASSERT_GE(row, 0);
    if (shown++ == 0) {
      g->SetCriterion(0, row, "31.02.2024");
      s->OkBtn->Click();
      EXPECT_EQ(f->ModalResult(), 0);  // still open, on the bad cell
      EXPECT_EQ(g->CurrentRow(), row);
      f->RenderToPng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) +
                     "/search-form.png");
      s->CancelBtn->Click();
      return;
    }
    s->ClearBtn->Click();  // the data grid's current value was the first criterion
    g->SetCriterion(0, row, "01.01.2024..31.01.2024");
    s->OkBtn->Click();
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  form->ShowModal();
  EXPECT_EQ(docs->RecordCount(), all);
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(docs->ParamByName("FILTER")->AsString(),
            "( DOCDATE  >= '2024-01-01' and DOCDATE <= '2024-01-31')");
  EXPECT_LT(docs->RecordCount(), all);
  EXPECT_GT(docs->RecordCount(), 0);
  for (docs->First(); !docs->Eof(); docs->Next()) {
    const double d = docs->FieldByName("DOCDATE")->AsDateTime();
    EXPECT_TRUE(d >= EncodeDate(2024, 1, 1) && d <= EncodeDate(2024, 1, 31));
  }
}

// A period typed into the date's criterion stays in sight in a form 520 px wide: the criterion
// column takes the width the grid has left, its editor shows the whole period, and the first
// criterion column stays in view.
TEST_F(SearchForms, APeriodTypedIntoItsCellStaysInSight) {
  TFDBGrid* grid = OpenDocuments();
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  const QString period = QStringLiteral("01.03.2024..31.03.2024");
  bool checked = false;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* s = static_cast<TSearchForm*>(f);
    f->SetWidth(520);
    client.Drain();
    TOrvSearchGrid* g = s->SearchGrid;
    QTest::mouseClick(s->ClearBtn->Widget(), Qt::LeftButton);
    const int row = g->RowOfProperty("DOCDATE");
    ASSERT_GE(row, 0);
    auto* area = static_cast<QAbstractScrollArea*>(g->Widget());
    const TRect r = g->CellRect(g->FixedCols(), row);
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QTest::keyClick(area, Qt::Key_F2);
    TypeText(area, period);
    client.Drain();
    auto* editor = area->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), period);
    const int text = editor->fontMetrics().horizontalAdvance(period);
    EXPECT_GT(editor->width(), text + 4) << editor->width() << " for " << text;
    const TRect cell = g->CellRect(g->FixedCols(), row);
    EXPECT_GT(cell.Right - cell.Left, text);
    EXPECT_LE(cell.Right, area->viewport()->width());
    EXPECT_EQ(g->LeftCol(), g->FixedCols());
    checked = true;
    s->CancelBtn->Click();
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  form->ShowModal();
  EXPECT_TRUE(checked);
}

// A filter the list was opened with that no saved search gave (an item's own) stays when the
// search form is opened and closed with Escape.
TEST_F(SearchForms, EscapeLeavesTheListsOwnFilter) {
  TFDBGrid* grid = OpenDocuments();
  docs->Close();
  docs->ParamByName("FILTER")->SetValue(Variant(QStringLiteral("TYPEID = 1")));
  docs->Open();
  const int invoices = docs->RecordCount();
  ASSERT_GT(invoices, 0);
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  Application->SetModalDriver([&](TCustomForm* f) {
    QApplication::setActiveWindow(f->Widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(docs->ParamByName("FILTER")->AsString(), "TYPEID = 1");
  EXPECT_EQ(docs->RecordCount(), invoices);
}

// Criteria typed where a keyboard sends them: a click on a cell, and the characters typed
// open its editor and all reach it; Down writes the criterion and moves on; Enter searches.
TEST_F(SearchForms, CriteriaTypedIntoTheCellsAreApplied) {
  TFDBGrid* grid = OpenDocuments();
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* s = static_cast<TSearchForm*>(f);
    TOrvSearchGrid* g = s->SearchGrid;
    const int num = ClickCriterion(s, "NUM");
    ASSERT_GE(num, 0);
    ASSERT_EQ(g->RowOfProperty("TYPENAME"), num + 1);
    ASSERT_EQ(g->CurrentRow(), num);
    EXPECT_TRUE(client.TypeAtFocus(S("ТН-14*")));
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_Down));
    EXPECT_TRUE(client.TypeAtFocus(S("Накладная")));
    EXPECT_EQ(g->SearchVector(num)->Criterion(0), S("ТН-14*"));
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_Return));
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_GT(docs->RecordCount(), 0) << docs->ParamByName("FILTER")->AsString().toStdString();
  for (docs->First(); !docs->Eof(); docs->Next()) {
    EXPECT_TRUE(docs->FieldByName("NUM")->AsString().startsWith(S("ТН-14")));
    EXPECT_EQ(docs->FieldByName("TYPENAME")->AsString(), S("Накладная"));
  }
}

// A criterion pasted into its cell by Ctrl+V or by Shift+Insert: one key pastes the
// clipboard's text, without the control characters it held, and the list is searched with it.
TEST_F(SearchForms, ACriterionIsPastedByOneKeyWithoutControlCharacters) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
  } keys[] = {{"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
              {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier}};
  for (const auto& [name, key, modifier] : keys) {
    SCOPED_TRACE(name);
    TFDBGrid* grid = OpenDocuments();
    std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
    Application->SetModalDriver([&](TCustomForm* f) {
      auto* s = static_cast<TSearchForm*>(f);
      TOrvSearchGrid* g = s->SearchGrid;
      const int num = ClickCriterion(s, "NUM");
      ASSERT_GE(num, 0);
      QGuiApplication::clipboard()->setText(S("\tТН-1\x01" "4*\x7f"));
      EXPECT_TRUE(client.PressAtFocus(key, modifier));
      EXPECT_EQ(g->SearchVector(num)->Criterion(0), S("ТН-14*"));
      EXPECT_TRUE(client.PressAtFocus(Qt::Key_Return));
    });
    Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_GT(docs->RecordCount(), 0) << docs->ParamByName("FILTER")->AsString().toStdString();
    for (docs->First(); !docs->Eof(); docs->Next())
      EXPECT_TRUE(docs->FieldByName("NUM")->AsString().startsWith(S("ТН-14")));
  }
}

// Delete as X11 sends it (the key with the text DEL) on a criterion cell gives no criterion:
// the list is searched without one.
TEST_F(SearchForms, DeleteOnACriterionCellTypesNoCriterion) {
  TFDBGrid* grid = OpenDocuments();
  const int all = docs->RecordCount();
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* s = static_cast<TSearchForm*>(f);
    TOrvSearchGrid* g = s->SearchGrid;
    const int num = ClickCriterion(s, "NUM");
    ASSERT_GE(num, 0);
    ASSERT_EQ(g->CurrentRow(), num);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(focus, &release);
    EXPECT_EQ(g->SearchVector(num)->Criterion(0), QString());
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_Return));
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(docs->ParamByName("FILTER")->AsString().contains(QChar(0x7f)));
  EXPECT_EQ(docs->RecordCount(), all);
}

// A text criterion typed into the form and applied with OK while its editor still shows: LIKE
// with * for any text, ignoring letter case (names and numbers alike), and a text without * the
// whole value. The same condition typed in other letters finds the same rows, which are those
// the server finds for the pattern.
TEST_F(SearchForms, ATextCriterionIsAPatternThatIgnoresLetterCase) {
  TFDBGrid* grid = OpenDocuments();
  struct Case {
    const char* field;
    const char* typed;
    const char* where;  // of documents d joined with their organisation o
  };
  const Case cases[] = {
      {"ORGNAME", "*рога*", "o.name::text ILIKE '%рога%'"},
      {"ORGNAME", "*РОГА И*", "o.name::text ILIKE '%рога и%'"},
      {"ORGNAME", "ооо*", "o.name::text ILIKE 'ооо%'"},
      {"ORGNAME", "рога", "false"},
      {"NUM", "сч-1*", "d.num LIKE 'СЧ-1%'"},
      {"ORGNAME", "ооо \"рога и копыта\"", "o.name = 'ООО \"Рога и копыта\"'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
    Application->SetModalDriver([&](TCustomForm* f) {
      auto* s = static_cast<TSearchForm*>(f);
      TOrvSearchGrid* g = s->SearchGrid;
      QTest::mouseClick(s->ClearBtn->Widget(), Qt::LeftButton);
      const int row = g->RowOfProperty(S(c.field));
      ASSERT_GE(row, 0);
      const TRect r = g->CellRect(g->FixedCols(), row);
      auto* area = static_cast<QAbstractScrollArea*>(g->Widget());
      QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
      QTest::keyClick(area, Qt::Key_F2);
      TypeText(area, S(c.typed));
      QTest::mouseClick(s->OkBtn->Widget(), Qt::LeftButton);
    });
    Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
    EXPECT_EQ(form->ShowModal(), mrOk);
    const QString expected = testsupport::Observe(
        QStringLiteral("SELECT count(*) FROM documents d JOIN orgs o ON o.id = d.orgid WHERE ") +
        S(c.where));
    EXPECT_EQ(QString::number(docs->RecordCount()), expected)
        << "FILTER " << docs->ParamByName("FILTER")->AsString().toStdString();
  }
  EXPECT_GT(docs->RecordCount(), 0);  // the whole name, written in small letters
}

TEST_F(SearchForms, TheValueListOffersEachValueOnceAndReturnsTheChosenOne) {
  TFDBGrid* grid = OpenDocuments();
  docs->MoveBy(5);
  const int id = docs->FieldByName("ID")->AsInteger();
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  Application->SetModalDriver([&](TCustomForm* f) {
    if (auto* s = dynamic_cast<TSearchForm*>(f)) {
      TOrvSearchGrid* g = s->SearchGrid;
      g->FocusCell(1, g->RowOfProperty("STATENAME"), true);
      const QStringList values = s->ValueList();
      ASSERT_GE(values.size(), 3);
      EXPECT_EQ(values.mid(1).size(), QSet<QString>(values.begin() + 1, values.end()).size());
      s->WizSelectedFieldMIClick(nullptr);  // opens the value list (answered below)
      EXPECT_EQ(g->SearchVector(g->CurrentRow())->Criterion(0), values[2]);
      s->CancelBtn->Click();
      return;
    }
    auto* select = static_cast<TSearchSelectForm*>(f);
    EXPECT_EQ(select->Caption(), QString::fromUtf8("Выбор значения"));
    select->SearchGrid->SetRow(2);
    select->RenderToPng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) +
                        "/search-select.png");
    select->OkBtn->Click();
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  form->ShowModal();
  EXPECT_EQ(docs->FieldByName("ID")->AsInteger(), id);  // back on the user's record
}

// The value list as a keyboard works it: the first letters typed (a blank among them) find the
// value, Enter takes it; Escape leaves the criterion as it was.
TEST_F(SearchForms, TheValueListTakesTheFirstLettersTyped) {
  TFDBGrid* grid = OpenDocuments();
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  QStringList picked;
  QString criterion;
  Application->SetModalDriver([&](TCustomForm* f) {
    if (auto* s = dynamic_cast<TSearchForm*>(f)) {
      TOrvSearchGrid* g = s->SearchGrid;
      g->FocusCell(1, g->RowOfProperty("ORGNAME"), true);
      s->WizSelectedFieldMIClick(nullptr);
      criterion = g->SearchVector(g->CurrentRow())->Criterion(0);
      s->WizSelectedFieldMIClick(nullptr);
      EXPECT_EQ(g->SearchVector(g->CurrentRow())->Criterion(0), criterion);
      s->CancelBtn->Click();
      return;
    }
    auto* select = static_cast<TSearchSelectForm*>(f);
    QApplication::setActiveWindow(f->Widget());
    client.Drain();
    if (picked.isEmpty()) {
      EXPECT_TRUE(client.TypeAtFocus(S("ПАО «С")));
      EXPECT_EQ(select->ModalResult(), mrNone) << "the blank is typed, not a button pressed";
      picked << select->GetSelectedText();
      EXPECT_TRUE(client.PressAtFocus(Qt::Key_Return));
      EXPECT_EQ(select->ModalResult(), mrOk);
      return;
    }
    picked << select->GetSelectedText();
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_Down));
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_Escape));
    EXPECT_EQ(select->ModalResult(), mrCancel);
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  form->ShowModal();
  ASSERT_EQ(picked.size(), 2);
  EXPECT_TRUE(picked[0].startsWith(S("ПАО «С"))) << picked[0].toStdString();
  EXPECT_EQ(criterion, picked[0]);
  EXPECT_EQ(picked[1], picked[0]) << "the list opens on the criterion";
}

TEST_F(SearchForms, F7PicksANumberWithTheCalculatorAndADateWithTheCalendar) {
  TFDBGrid* grid = OpenDocuments();
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  const double first = EncodeDate(2015, 1, 1);
  const double last = EncodeDate(2015, 1, 31);
  const double picked = EncodeDate(2015, 1, 10);
  QStringList seen;
  Application->SetModalDriver([&](TCustomForm* f) {
    if (auto* calc = dynamic_cast<TCalculatorForm*>(f)) {
      seen << "calc " + calc->CalcComboBox->GetText();
      calc->CalcComboBox->SetText("2+3");
      QChar enter(13);
      calc->CalcComboBoxKeyPress(nullptr, enter);
      calc->OkBtn->Click();
      return;
    }
    if (auto* cal = dynamic_cast<TCalendarForm*>(f)) {
      seen << QStringLiteral("calendar %1").arg(cal->MonthCalendar->Date() == last);
      cal->MonthCalendar->SetDate(picked);
      cal->OkBtn->Click();
      return;
    }
    auto* s = static_cast<TSearchForm*>(f);
    TOrvSearchGrid* g = s->SearchGrid;
    s->ClearBtn->Click();
    const quint16 f7 = VK_F1 + 6;
    g->FocusCell(1, g->RowOfProperty("SUMMA"), true);
    quint16 key = f7;
    g->KeyDown(key, {});
    EXPECT_EQ(g->SearchVector(g->CurrentRow())->Criterion(0), "5");
    g->SetCriterion(0, g->RowOfProperty("DOCDATE"), "01.01.2015..31.01.2015");
    g->FocusCell(1, g->RowOfProperty("DOCDATE"), true);
    key = f7;
    g->KeyDown(key, {});
    EXPECT_EQ(g->SearchVector(g->CurrentRow())->Criterion(0),
              "10.1.15..31.1.15");  // the short date format
    // A cell that is no number opens no picker.
    g->SetCriterion(0, g->RowOfProperty("SUMMA"), "x");
    g->FocusCell(1, g->RowOfProperty("SUMMA"), true);
    key = f7;
    g->KeyDown(key, {});
    s->CancelBtn->Click();
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  form->ShowModal();
  (void)first;
  EXPECT_EQ(seen, (QStringList{"calc 0", "calendar 1"}));
}

qint64 gTick = 0;
qint64 Tick() { return gTick; }

TEST_F(SearchForms, TypeAheadWalksToTheFirstValueWithThePrefix) {
  std::unique_ptr<TSearchSelectForm> f(Make<TSearchSelectForm>());
  TSearchSelectForm::SetTickSource(&Tick);
  f->SetItems({"Title", "alpha", "beta", "bravo", "Bremen", "charlie"});
  auto type = [&](QChar c, qint64 at) {
    gTick = at;
    f->SearchGridKeyPress(nullptr, c);
    return f->GetSelectedText();
  };
  gTick = 100000;
  EXPECT_EQ(type('b', 100000), "beta");
  EXPECT_EQ(type('r', 100500), "bravo");
  EXPECT_EQ(type('E', 101000), "Bremen");  // letter case ignored
  EXPECT_EQ(type('x', 101500), "Bremen");  // no match: stays, prefix grows
  EXPECT_EQ(f->TypedText(), "brEx");
  EXPECT_EQ(type('c', 104000), "charlie");  // after a pause a new prefix
  EXPECT_EQ(type(QChar(8), 104100), "charlie");
  EXPECT_EQ(f->TypedText(), "");
  f->SelectText("alpha");
  EXPECT_EQ(f->GetSelectedText(), "alpha");
  f->SelectText("none");
  EXPECT_EQ(f->GetSelectedText(), "alpha");
  // A 33rd letter no longer moves.
  f->SetItems({"T", QString(40, 'a'), QString(32, 'a') + "b"});
  QChar esc(27);
  f->SearchGridKeyPress(nullptr, esc);
  for (int i = 0; i < 32; ++i) type('a', 110000 + i);
  EXPECT_EQ(f->GetSelectedText(), QString(40, 'a'));
  EXPECT_EQ(type('b', 110100), QString(40, 'a'));
  TSearchSelectForm::SetTickSource(nullptr);
}

TEST_F(SearchForms, CalculatorShowsResultsByTypeAndReturnsNumbers) {
  struct Case {
    Variant value;
    const char* display;
    bool number;
  };
  const Case cases[] = {
      {Variant(0.25), "0.250000", true},
      {Variant(7), "7", true},
      {Variant(true), "Да!", false},
      {Variant(QStringLiteral("x")), "'x'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(CalcResultText(c.value).display, QString::fromUtf8(c.display));
    EXPECT_EQ(IsCalcNumber(c.value), c.number);
  }
  std::unique_ptr<TCalculatorForm> f(Make<TCalculatorForm>());
  EXPECT_EQ(f->CalcComboBox->Items()->Count(), 10);
  Application->SetModalDriver([&](TCustomForm*) {
    EXPECT_EQ(f->CalcComboBox->GetText(), "12.5");  // the argument, as plain text
    f->CalcComboBox->SetText("1/4");
    QChar enter(13);
    f->CalcComboBoxKeyPress(nullptr, enter);
    EXPECT_EQ(f->ResultValue->Caption(), "0.250000");
    EXPECT_TRUE(f->OkBtn->Enabled());
    f->CalcComboBox->SetText("1/5");
    f->CalcComboBoxChange(nullptr);
    EXPECT_FALSE(f->OkBtn->Enabled());
    f->CalcComboBox->SetText("1=1");
    f->CalcComboBoxKeyPress(nullptr, enter);
    EXPECT_EQ(f->ResultValue->Caption(), QString::fromUtf8("Да!"));
    EXPECT_FALSE(f->OkBtn->Enabled());
    f->CalcComboBox->SetText(":VBScript");
    f->CalcComboBoxKeyPress(nullptr, enter);  // no second ":": nothing
    EXPECT_EQ(f->ResultValue->Caption(), QString::fromUtf8("Да!"));
    const qsizetype boxes = client.BoxTexts().size();
    f->CalcComboBox->SetText(":JScript: 1+1");
    f->CalcComboBoxKeyPress(nullptr, enter);  // no such engine here: the user is told
    ASSERT_EQ(client.BoxTexts().size(), boxes + 1);
    EXPECT_TRUE(client.BoxTexts().last().contains(QString::fromUtf8("недоступен")));
    f->CalcComboBox->SetText("3*2");
    f->CalcComboBoxKeyPress(nullptr, enter);
    f->RenderToPng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) +
                   "/calculator.png");
    f->OkBtn->Click();
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(nullptr)),
                                    TVarRec(static_cast<const TObject*>(nullptr)), TVarRec(12.5)}));
  f->ShowModal();
  TYA* result = orvlib99::PendingArgs();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Top()->AsVariant().ToDouble(), 6.0);
}

// Escape pressed where the user's keys go closes each dialog of the main window's menu as
// its cancel would: nothing typed is kept or returned.
TEST_F(SearchForms, EscapeClosesTheDialogsOfTheMenu) {
  const QString date = SessionDate();
  const char* const actions[] = {"MainDM.CalcAction", "MainDM.CalendarAction", "MainDM.OpAction"};
  for (const char* action : actions) {
    SCOPED_TRACE(action);
    QString shown;
    int result = -1;
    Application->SetModalDriver([&](TCustomForm* f) {
      shown = f->ClassName();
      QApplication::setActiveWindow(f->Widget());
      QWidget* keys = QApplication::focusWidget();
      ASSERT_NE(keys, nullptr);
      QTest::keyClicks(keys, "2+2");
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      result = f->ModalResult();
    });
    client.Click(QString::fromLatin1(action));
    Application->SetModalDriver(nullptr);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(result, mrCancel) << shown.toStdString();
    EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  }
  EXPECT_EQ(SessionDate(), date);
}

// A formula that does not compile or run, typed and sent with Return, twice: each Return says
// so once, as a formula error (its own caption, where the compiler stopped, counted in the
// formula as typed), with the compiler's or the run's own text below, never taken for a server
// phrase (a colon in the formula cuts nothing); the debug trace stays off; the formula stays
// as typed and nothing else is told.
TEST_F(SearchForms, TheCalculatorNamesAFailedFormulaAsAFormulaError) {
  ASSERT_FALSE(orvmsg::DebugTraceEnabled());
  struct Case {
    const char* typed;
    const char* box;
  } cases[] = {
      {"12x", "Формула не вычислена: 12x\r\nОшибка в позиции 3\r\nSyntax error in  (1): "
              "\r\nBad identifier <12x>."},
      {"1 + * 2", "Формула не вычислена: 1 + * 2\r\nОшибка в позиции 5\r\n"},
      {"a:b", "Формула не вычислена: a:b\r\nОшибка в позиции "},
      // Not compiled: where the formula stops, past its last character.
      {"(1 + 2", "Формула не вычислена: (1 + 2\r\nОшибка в позиции 7\r\n"},
      // A run's error has no position; a server's phrase in it stays as written.
      {"StrToInt('deadlock detected')",
       "Формула не вычислена: StrToInt('deadlock detected')\r\n\"deadlock detected\" is an "
       "invalid integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const size_t before = client.Dialogs().Requests.size();
    QString left;
    Application->SetModalDriver([&](TCustomForm* f) {
      auto* calc = static_cast<TCalculatorForm*>(f);
      QApplication::setActiveWindow(f->Widget());
      // The last formula stays in the box: the user selects it and types over it.
      QWidget* keys = calc->CalcComboBox->Widget();
      QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(keys, c.typed);
      QTest::keyClick(keys, Qt::Key_Return);
      QTest::keyClick(keys, Qt::Key_Return);
      left = calc->CalcComboBox->GetText();
      QTest::keyClick(keys, Qt::Key_Escape);
    });
    client.Click("MainDM.CalcAction");
    const std::vector<TDialogRequest> told(client.Dialogs().Requests.begin() + before,
                                           client.Dialogs().Requests.end());
    ASSERT_EQ(told.size(), 2u) << client.BoxTexts().join("|").toStdString();
    for (const TDialogRequest& box : told) {
      EXPECT_TRUE(box.Text.startsWith(S(c.box))) << box.Text.toStdString();
      EXPECT_EQ(box.Caption, S("Ошибка в формуле"));
    }
    EXPECT_EQ(left, S(c.typed)) << left.toStdString();
  }
  EXPECT_FALSE(orvmsg::DebugTraceEnabled());
}

TEST_F(SearchForms, CalendarFromTheMenuEditsTheSessionDate) {
  const double day = EncodeDate(2024, 3, 15);
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* cal = static_cast<TCalendarForm*>(f);
    cal->MonthCalendar->SetDate(day);
    cal->RenderToPng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) +
                     "/calendar.png");
    cal->OkBtn->Click();
  });
  client.Click("MainDM.CalendarAction");
  EXPECT_EQ(SessionDate(), "2024-03-15");
  // Today stores null; Cancel changes nothing.
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* cal = static_cast<TCalendarForm*>(f);
    EXPECT_EQ(cal->MonthCalendar->Date(), day);  // it opens on the session date
    cal->MonthCalendar->SetDate(Date());
    cal->OkBtn->Click();
  });
  client.Click("MainDM.CalendarAction");
  EXPECT_EQ(SessionDate(), "<null>");
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* cal = static_cast<TCalendarForm*>(f);
    cal->MonthCalendar->SetDate(day);
    cal->CancelBtn->Click();
  });
  client.Click("MainDM.CalendarAction");
  EXPECT_EQ(SessionDate(), "<null>");

  // Opened with arguments it starts on the date below the integer and leaves the session.
  std::unique_ptr<TCalendarForm> f(Make<TCalendarForm>());
  Application->SetModalDriver([&](TCustomForm*) {
    EXPECT_EQ(f->MonthCalendar->Date(), day);
    f->OkBtn->Click();
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(nullptr)),
                                    TVarRec(static_cast<const TObject*>(nullptr)), TVarRec(day - 3),
                                    TVarRec(day + 0.5), TVarRec(2)}));
  f->ShowModal();
  ASSERT_NE(orvlib99::PendingArgs(), nullptr);
  EXPECT_EQ(orvlib99::PendingArgs()->Top()->AsFloat(), day);
  EXPECT_EQ(SessionDate(), "<null>");
}

}  // namespace

// A search applied once comes back in the condition box of the next search: choosing it fills
// the cells and leaves the list as it is until OK; the fix box keeps it as the list's standing
// filter, shown ticked at the next opening and dropped when unticked.
TEST_F(SearchForms, ASavedSearchIsChosenFromTheConditionBoxAndFixed) {
  TFDBGrid* grid = OpenDocuments();
  const int all = docs->RecordCount();
  const regstore::Path key =
      regstore::Path{"HKEY_CURRENT_USER"} + TOrvSearchObjects::KeyPath().split('\\');
  auto fixedValues = [&] {
    QStringList fixed;
    for (const QString& name : regstore::ValueNames(key)) fixed << name;
    return fixed;
  };
  auto search = [&](const std::function<void(TSearchForm*)>& steps) {
    std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
    Application->SetModalDriver([&](TCustomForm* f) {
      QApplication::setActiveWindow(f->Widget());
      steps(static_cast<TSearchForm*>(f));
    });
    Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
    form->ShowModal();
  };
  QString saved;
  search([&](TSearchForm* s) {
    ASSERT_GE(ClickCriterion(s, "NUM"), 0);
    EXPECT_TRUE(client.TypeAtFocus(S("ТН-14*")));
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_Return));
    saved = s->SearchGrid->DisplayText();
  });
  const int found = docs->RecordCount();
  ASSERT_LT(found, all);
  ASSERT_FALSE(saved.isEmpty());
  search([&](TSearchForm* s) {  // back to the whole list
    s->ClearBtn->Click();
    EXPECT_FALSE(s->SaveFilterCheckBox->Checked());
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_Return));
  });
  ASSERT_EQ(docs->RecordCount(), all);
  search([&](TSearchForm* s) {
    TComboBox* box = s->ConditionComboBox;
    const int at = box->Items()->IndexOf(saved);
    ASSERT_GT(at, 0) << "the saved search is offered";
    box->SetFocus();
    QTest::keyClick(box->Widget(), Qt::Key_F2);
    EXPECT_TRUE(box->DroppedDown());
    QTest::keyClick(box->Widget(), Qt::Key_F2);
    EXPECT_FALSE(box->DroppedDown());
    while (box->ItemIndex() != at) QTest::keyClick(box->Widget(), Qt::Key_Down);
    const int num = s->SearchGrid->RowOfProperty("NUM");
    EXPECT_EQ(s->SearchGrid->SearchVector(num)->Criterion(0), S("ТН-14*"));
    EXPECT_EQ(docs->RecordCount(), all) << "nothing is applied before OK";
    QTest::mouseClick(s->SaveFilterCheckBox->Widget(), Qt::LeftButton);
    EXPECT_TRUE(s->SaveFilterCheckBox->Checked());
    s->OkBtn->Click();
  });
  EXPECT_EQ(docs->RecordCount(), found);
  EXPECT_EQ(fixedValues().size(), 1) << "the list's fixed filter is kept";
  search([&](TSearchForm* s) {
    EXPECT_TRUE(s->SaveFilterCheckBox->Checked());
    QTest::mouseClick(s->SaveFilterCheckBox->Widget(), Qt::LeftButton);
    EXPECT_FALSE(s->SaveFilterCheckBox->Checked());
    s->CancelBtn->Click();
  });
  EXPECT_TRUE(fixedValues().isEmpty());
}

// A period picked with the calendar is written in the short date format; OK searches the list
// with it: every document found lies in the period, none of its days is lost.
TEST_F(SearchForms, APeriodPickedWithTheCalendarSearchesTheList) {
  TFDBGrid* grid = OpenDocuments();
  const double picked = EncodeDate(2024, 3, 10);
  const double last = EncodeDate(2024, 3, 31);
  int inPeriod = 0;
  for (docs->First(); !docs->Eof(); docs->Next()) {
    const double d = std::trunc(docs->FieldByName("DOCDATE")->AsDateTime());
    if (d >= picked && d <= last) ++inPeriod;
  }
  ASSERT_GT(inPeriod, 0);
  std::unique_ptr<TSearchForm> form(Make<TSearchForm>());
  QString written;
  Application->SetModalDriver([&](TCustomForm* f) {
    if (auto* cal = dynamic_cast<TCalendarForm*>(f)) {
      cal->MonthCalendar->SetDate(picked);
      cal->OkBtn->Click();
      return;
    }
    auto* s = static_cast<TSearchForm*>(f);
    TOrvSearchGrid* g = s->SearchGrid;
    const int row = ClickCriterion(s, "DOCDATE");
    ASSERT_GE(row, 0);
    g->SetCriterion(0, row, "01.03.2024..31.03.2024");
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_F7));
    written = g->SearchVector(row)->Criterion(0);
    EXPECT_TRUE(client.PressAtFocus(Qt::Key_Return));
  });
  Pending(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(grid))}));
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(written, "10.3.24..31.3.24");
  EXPECT_EQ(docs->RecordCount(), inPeriod) << docs->ParamByName("FILTER")->AsString().toStdString();
  for (docs->First(); !docs->Eof(); docs->Next()) {
    const double d = std::trunc(docs->FieldByName("DOCDATE")->AsDateTime());
    EXPECT_TRUE(d >= picked && d <= last) << DateToStr(d).toStdString();
  }
}
