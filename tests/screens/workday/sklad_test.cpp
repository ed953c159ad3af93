// The storekeeper's day: the documents folder without payment orders, the waybills of the
// item's warehouse, a waybill's organisation picked by its name, a price changed in the goods,
// each saved and seen by the guest at the program's next start.
#include "workday.h"

#include "platform/classes/actions.h"
#include "screens/record_tree_frames.h"
#include "screens/select_form.h"

#include <QtWidgets/QLineEdit>

namespace {

TEST_F(Workday, TheStorekeepersDay) {
  ASSERT_TRUE(LogIn(QStringLiteral("sklad"))) << client().BoxTexts().join("|").toStdString();

  // Payment orders are not there for the storekeeper; the waybills of its warehouse are.
  Reach({200, 220});
  EXPECT_EQ(Node(230), nullptr) << "payment orders are hidden";
  EXPECT_NE(Node(210), nullptr);
  // So are the reports whose balances would leave the payments out; the invoices' is there.
  Reach({300, 330});
  EXPECT_NE(Node(331), nullptr);
  EXPECT_EQ(Node(332), nullptr) << "the reconciliation act";
  EXPECT_EQ(Node(333), nullptr) << "the turnover sheet";
  Reach({200, 220});
  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr) << client().BoxTexts().join("|").toStdString();
  TDataSet* docs = list->DBGrid->DataSet();
  ASSERT_TRUE(docs != nullptr && docs->Active()) << client().BoxTexts().join("|").toStdString();
  EXPECT_EQ(docs->RecordCount(),
            Sql("SELECT count(*) FROM documents WHERE typeid = 2 AND warehouseid = 1").toInt());
  Shot(QStringLiteral("sklad-1-waybills.png"));

  // A waybill's organisation picked by its name: the organisation's column shows names (no id
  // beside them); the button in its cell lists the organisations, one is clicked and taken
  // with OK, and the warehouse asked next stays. Ctrl+S saves.
  TOrvDBGrid* grid = list->DBGrid;
  EXPECT_EQ(Column(grid, "ORGID"), -1) << "the organisation's id is not shown";
  EXPECT_EQ(Column(grid, "ORGNAME"), -1) << "nor its name twice";
  EXPECT_EQ(Column(grid, "STATEID"), -1);
  ASSERT_GE(Column(grid, "ORG"), 0);
  EXPECT_EQ(grid->Column(Column(grid, "ORG"))->Title()->Caption().trimmed(), S("Организация"));
  ClickAt(grid, Cell(grid, "ORG", 1));
  const int waybill = docs->FieldByName("ID")->AsInteger();
  const QString org = QStringLiteral(
      "SELECT o.id || ' ' || o.name FROM documents d JOIN orgs o ON o.id = d.orgid WHERE d.id = "
      "%1");
  EXPECT_EQ(docs->FieldByName("ORGID")->AsString() + ' ' + docs->FieldByName("ORG")->DisplayText(),
            Sql(org.arg(waybill)));
  // The warehouse as well: by its name, its id not shown.
  EXPECT_EQ(Column(grid, "WAREHOUSEID"), -1);
  ASSERT_GE(Column(grid, "WAREHOUSENAME"), 0);
  EXPECT_EQ(grid->Column(Column(grid, "WAREHOUSENAME"))->Title()->Caption().trimmed(), S("Склад"));
  EXPECT_EQ(docs->FieldByName("WAREHOUSENAME")->DisplayText(),
            Sql(QStringLiteral("SELECT w.name FROM documents d JOIN warehouses w ON "
                               "w.id = d.warehouseid WHERE d.id = %1")
                    .arg(waybill)));
  const int before = docs->FieldByName("ORGID")->AsInteger();
  int wanted = 0;
  QStringList picked;
  OnModal([&](TCustomForm* f) {
    auto* form = dynamic_cast<TSelectForm*>(f);
    ASSERT_NE(form, nullptr);
    picked << form->Caption();
    // The organisations, standing on the waybill's, where Down goes to the next one; then the
    // warehouse of the waybill, kept as it is.
    TDataSet* rows = form->DBGrid->DataSet();
    ASSERT_TRUE(rows != nullptr && rows->Active());
    if (picked.size() == 1) {
      EXPECT_EQ(rows->FieldByName("ID")->AsInteger(), before);
      QTest::keyClick(Area(form->DBGrid), Qt::Key_Down);
      client().Drain();
      wanted = rows->FieldByName("ID")->AsInteger();
      EXPECT_NE(wanted, before);
    }
    Shot(f, QStringLiteral("sklad-2-pick-%1.png").arg(picked.size()));
    QTest::mouseClick(form->OkBtn->Widget(), Qt::LeftButton);
    client().Drain();
  });
  // The button at the cell's right edge.
  const TRect cell = grid->CellRect(grid->VectorToGrid(Column(grid, "ORG")),
                                    grid->GetFixedRows() + grid->GetCurrentRecord());
  ClickAt(grid, QPoint(cell.Right - 6, (cell.Top + cell.Bottom) / 2));
  Application->SetModalDriver(nullptr);
  // The dialog gone, the window manager gives the main window back its activation.
  QApplication::setActiveWindow(client().Window()->Widget());
  EXPECT_EQ(picked, (QStringList{S("Организации"), S("Склады")}));
  EXPECT_EQ(docs->FieldByName("ORGID")->AsInteger(), wanted);
  const QString wantedName = Sql(QStringLiteral("SELECT name FROM orgs WHERE id = %1").arg(wanted));
  EXPECT_EQ(docs->FieldByName("ORG")->DisplayText(), wantedName);
  AnswerYes();
  QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  EXPECT_EQ(Sql(org.arg(waybill)), QString::number(wanted) + ' ' + wantedName)
      << client().BoxTexts().join("|").toStdString();
  EXPECT_EQ(Sql(QStringLiteral("SELECT warehouseid FROM documents WHERE id = %1").arg(waybill)),
            "1");

  // A price typed into the goods list and saved.
  Reach({100, 120});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  grid = list->DBGrid;
  TDataSet* goods = grid->DataSet();
  ASSERT_TRUE(goods != nullptr && goods->Active());
  ClickAt(grid, Cell(grid, "PRICE", 2));
  const int id = goods->FieldByName("ID")->AsInteger();
  ASSERT_EQ(grid->SelectedField(), goods->FieldByName("PRICE"));
  // Typing on the cell opens its editor with what is typed; Ctrl+S saves.
  TypeText(Area(grid), QStringLiteral("1234.5"));
  auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor != nullptr && editor->isVisible()) << "the goods may be changed";
  Shot(QStringLiteral("sklad-2-price.png"));
  AnswerYes();
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  EXPECT_EQ(Sql(QStringLiteral("SELECT price FROM goods WHERE id = %1").arg(id)), "1234.50")
      << client().BoxTexts().join("|").toStdString();

  // The next start of the program, as the guest: the waybill shows its new organisation, the
  // good its new price.
  Restart();
  ASSERT_TRUE(LogIn(QStringLiteral("gost"))) << client().BoxTexts().join("|").toStdString();
  Reach({200, 220});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(ClickRowWith(list->DBGrid, QStringLiteral("ID"), Variant(waybill)));
  EXPECT_EQ(list->DBGrid->DataSet()->FieldByName("ORG")->DisplayText(), wantedName);
  Reach({100, 120});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  grid = list->DBGrid;
  goods = grid->DataSet();
  ASSERT_TRUE(ClickRowWith(grid, QStringLiteral("ID"), Variant(id)));
  EXPECT_EQ(goods->FieldByName("PRICE")->DisplayText(), QStringLiteral("1 234.50"));
  Shot(QStringLiteral("sklad-3-seen.png"));
}

// A new waybill typed into "Накладные": its number and its organisation by the first letters of
// the name, then Ctrl+S. It is saved as a waybill of the register's warehouse, though the
// register shows neither the kind's id nor the warehouse's.
TEST_F(Workday, TheStorekeeperAddsAWaybill) {
  TGridFrame* list = OpenList(QStringLiteral("sklad"), {200, 220});
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* docs = grid->DataSet();
  ClickAt(grid, Cell(grid, "NUM", 2));
  QTest::keyClick(Area(grid), Qt::Key_Insert);
  Settle();
  ASSERT_EQ(docs->State(), dsInsert);
  const int row = grid->GetCurrentRecord() + 1;
  TypeText(Area(grid), QStringLiteral("ТН-9001"));
  // Typing on the kind, which is only shown, searches the register elsewhere; not from a row
  // being added, which the move would save half filled.
  ClickAt(grid, Cell(grid, "TYPENAME", row));
  ASSERT_EQ(grid->SelectedField(), docs->FieldByName("TYPENAME"));
  TypeText(Area(grid), S("Н"));
  EXPECT_EQ(docs->State(), dsInsert);
  EXPECT_TRUE(client().BoxTexts().isEmpty()) << client().BoxTexts().join("|").toStdString();
  EXPECT_EQ(docs->FieldByName("NUM")->AsString(), S("ТН-9001"));
  ClickAt(grid, Cell(grid, "ORG", row));
  TypeText(Area(grid), QStringLiteral("Кафе"));
  EXPECT_EQ(docs->State(), dsInsert) << client().BoxTexts().join("|").toStdString();
  AnswerYes();
  QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  EXPECT_EQ(Sql(QStringLiteral("SELECT typeid || ' ' || warehouseid || ' ' || orgid FROM documents "
                               "WHERE num = 'ТН-9001'")),
            "2 1 " + Sql(QStringLiteral("SELECT id FROM orgs WHERE name LIKE 'Кафе%'")))
      << client().BoxTexts().join("|").toStdString();
  Shot(QStringLiteral("sklad-4-new-waybill.png"));
}

}  // namespace

namespace {

// The storekeeper's whole day with a waybill: typed into "Накладные" (its number, its
// organisation by the first letters of the name, Ctrl+S), its lines reached through the
// register's document item "Накладная", two lines by the first letters of their goods with
// their quantities, a price corrected, a line deleted, Ctrl+S. The card above the lines names
// the waybill by its number and shows the totals the server counted, which the database holds.
TEST_F(Workday, TheStorekeeperEntersAWaybillWithItsLines) {
  TGridFrame* list = OpenList(QStringLiteral("sklad"), {200, 220});
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* docs = grid->DataSet();
  ClickAt(grid, Cell(grid, "NUM", 1));
  QTest::keyClick(Area(grid), Qt::Key_Insert);
  Settle();
  ASSERT_EQ(docs->State(), dsInsert);
  const int row = grid->GetCurrentRecord() + 1;
  TypeText(Area(grid), QStringLiteral("ТН-9200"));
  ClickAt(grid, Cell(grid, "ORG", row));
  TypeText(Area(grid), QStringLiteral("Кафе"));
  AnswerYes();
  QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  const QString waybill = Sql(QStringLiteral("SELECT id FROM documents WHERE num = 'ТН-9200'"));
  ASSERT_FALSE(waybill.isEmpty()) << client().BoxTexts().join("|").toStdString();
  ASSERT_EQ(docs->FieldByName("ID")->AsString(), waybill) << "the register stands on it";
  Shot(QStringLiteral("sklad-5-waybill.png"));

  // Its document item shows its card and its lines, none yet.
  Reach({200, 220, 2201});
  auto* card = Panel<TRecGridFrame>("DocFrame");
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_TRUE(card != nullptr && list != nullptr) << client().BoxTexts().join("|").toStdString();
  TDataSet* doc = card->DBGrid->DataSet();
  ASSERT_TRUE(doc != nullptr && doc->Active());
  EXPECT_EQ(doc->FieldByName("NUM")->AsString(), QStringLiteral("ТН-9200"));
  grid = list->DBGrid;
  TDataSet* lines = grid->DataSet();
  ASSERT_TRUE(lines != nullptr && lines->Active());
  EXPECT_EQ(lines->RecordCount(), 0);
  EXPECT_EQ(Column(grid, "DOCID"), -1) << "the card names the document";

  // Two lines, each by its good's first letters and a quantity.
  ClickAt(grid, Cell(grid, "GOOD", 1));
  const struct {
    const char* good;
    const char* qty;
  } typed[] = {{"Гвозди", "4"}, {"Цемент", "2"}};
  int line = 0;
  for (const auto& t : typed) {
    SCOPED_TRACE(t.good);
    ++line;
    QTest::keyClick(Area(grid), line == 1 ? Qt::Key_Insert : Qt::Key_Down);
    Settle();
    ASSERT_EQ(lines->State(), dsInsert) << client().BoxTexts().join("|").toStdString();
    ClickAt(grid, Cell(grid, "GOOD", line));
    TypeText(Area(grid), S(t.good));
    ASSERT_FALSE(lines->FieldByName("GOODID")->IsNull());
    ClickAt(grid, Cell(grid, "QTY", line));
    TypeText(Area(grid), QString::fromLatin1(t.qty));
    AnswerYes();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    Answered();
    ASSERT_EQ(lines->State(), dsBrowse) << client().BoxTexts().join("|").toStdString();
  }
  const QString count = QStringLiteral("SELECT count(*) FROM lines WHERE docid = %1").arg(waybill);
  ASSERT_EQ(Sql(count), "2") << client().BoxTexts().join("|").toStdString();

  // The first line's price corrected.
  ASSERT_TRUE(ClickRowWith(grid, QStringLiteral("LINENO"), Variant(1)));
  ClickAt(grid, Cell(grid, "PRICE", grid->GetCurrentRecord() + 1));
  TypeText(Area(grid), QStringLiteral("99.5"));
  AnswerYes();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  // The second deleted (its deletion confirmed).
  ASSERT_TRUE(ClickRowWith(grid, QStringLiteral("LINENO"), Variant(2)));
  DeleteAndSave(grid);
  EXPECT_EQ(Sql(QStringLiteral("SELECT string_agg(lineno || ' ' || qty || ' ' || price, ',') "
                               "FROM lines WHERE docid = %1")
                    .arg(waybill)),
            QStringLiteral("1 4.000 99.50"))
      << client().BoxTexts().join("|").toStdString();
  // The totals as the server counted them, shown on the card.
  const QString totals =
      Sql(QStringLiteral("SELECT summa || ' ' || vat FROM documents WHERE id = %1").arg(waybill));
  EXPECT_EQ(totals,
            QStringLiteral("398.00 ") +
                Sql(QStringLiteral("SELECT round(398.00 * g.vatrate / (100 + g.vatrate), 2) "
                                   "FROM lines l JOIN goods g ON g.id = l.goodid "
                                   "WHERE l.docid = %1")
                        .arg(waybill)));
  doc = card->DBGrid->DataSet();
  EXPECT_EQ(QString::number(doc->FieldByName("SUMMA")->AsFloat(), 'f', 2) + ' ' +
                QString::number(doc->FieldByName("VAT")->AsFloat(), 'f', 2),
            totals);
  Shot(QStringLiteral("sklad-6-lines.png"));
}

}  // namespace
