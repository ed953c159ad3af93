// The accountant picks an invoice's organisation in the picker as a keyboard does it: the first
// letters typed find the organisation (a blank among them too), Enter takes it, Escape leaves it.
#include "workday.h"

#include "screens/select_form.h"

namespace {

class Picker : public Workday {
 protected:
  // The picker of the organisation's cell on the current row, its button clicked; act gets the
  // form shown, activated as the window manager activates it.
  void Pick(TOrvDBGrid* grid, const std::function<void(TSelectForm*)>& act) {
    OnModal([&](TCustomForm* f) {
      auto* form = dynamic_cast<TSelectForm*>(f);
      ASSERT_NE(form, nullptr);
      QApplication::setActiveWindow(f->Widget());
      client().Drain();
      // The chained pick of the warehouse, asked next, is left as it is.
      if (form->Caption() == S("Склады")) {
        QTest::mouseClick(form->CancelBtn->Widget(), Qt::LeftButton);
        return;
      }
      act(form);
    });
    const TRect cell = grid->CellRect(grid->VectorToGrid(Column(grid, "ORG")),
                                      grid->GetFixedRows() + grid->GetCurrentRecord());
    ClickAt(grid, QPoint(cell.Right - 6, (cell.Top + cell.Bottom) / 2));
    Application->SetModalDriver(nullptr);
    QApplication::setActiveWindow(client().Window()->Widget());
    Settle();
  }
  static QString Name(TSelectForm* form) {
    return form->ObjTable()->FieldByName("NAME")->AsString();
  }
};

TEST_F(Picker, TheFirstLettersTypedFindTheOrganisation) {
  TGridFrame* list = OpenList(QStringLiteral("buh"), {200, 210});
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* docs = grid->DataSet();
  ClickAt(grid, Cell(grid, "ORG", 2));
  const int id = docs->FieldByName("ID")->AsInteger();
  const QString before = docs->FieldByName("ORG")->DisplayText();
  const QString cafe = Sql(QStringLiteral("SELECT name FROM orgs WHERE name LIKE 'Кафе%'"));
  ASSERT_FALSE(cafe.isEmpty());

  // Escape: the picker goes and the invoice keeps its organisation, unchanged.
  Pick(grid, [&](TSelectForm* form) {
    EXPECT_EQ(Name(form), before) << "the picker stands on the invoice's organisation";
    form->ObjTable()->Next();
    EXPECT_TRUE(client().PressAtFocus(Qt::Key_Escape));
    EXPECT_EQ(form->ModalResult(), mrCancel);
  });
  EXPECT_EQ(docs->State(), dsBrowse);
  EXPECT_EQ(docs->FieldByName("ORG")->DisplayText(), before);

  // Letters, a blank among them: the picker stays and stands on the organisation; Enter takes it.
  Pick(grid, [&](TSelectForm* form) {
    EXPECT_TRUE(client().TypeAtFocus(cafe.left(6)));
    EXPECT_EQ(form->ModalResult(), mrNone) << "the blank is typed, not a button pressed";
    EXPECT_EQ(Name(form), cafe);
    EXPECT_TRUE(client().PressAtFocus(Qt::Key_Return));
    EXPECT_EQ(form->ModalResult(), mrOk);
  });
  EXPECT_EQ(docs->FieldByName("ORG")->DisplayText(), cafe);
  AnswerYes();
  QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  EXPECT_EQ(client().BoxTexts(), QStringList());
  EXPECT_EQ(Sql(QStringLiteral("SELECT o.name FROM documents d JOIN orgs o ON o.id = d.orgid "
                               "WHERE d.id = %1")
                    .arg(id)),
            cafe);
  // Read anew (F9): the invoice shows what was stored.
  QTest::keyClick(Area(grid), Qt::Key_F9);
  Settle();
  EXPECT_EQ(docs->FieldByName("ID")->AsInteger(), id);
  EXPECT_EQ(docs->FieldByName("ORG")->DisplayText(), cafe);
}

}  // namespace
