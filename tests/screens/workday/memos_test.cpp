// Memos as their writers work on them: a memo typed into "Служебные записки", then sent on
// from the memo wizard ("Карточки записок"): the resolutions' tab opened, the default
// recipients added from the recipients' menu, a double click on a choice answered.
#include "workday.h"

#include "screens/wizard_card.h"

#include <QtWidgets/QTabBar>

namespace {

class Memos : public Workday {
 protected:
  // Logged in as the user, a memo typed into the memo list with its text and saved with
  // Ctrl+S: its id, 0 (with the failure told) when a step fails.
  int TypeMemo(const QString& user, const QString& text) {
    TGridFrame* list = OpenList(user, {200, 250});
    if (list == nullptr) return 0;
    TOrvDBGrid* grid = list->DBGrid;
    TDataSet* memos = grid->DataSet();
    ClickAt(grid, Cell(grid, QStringLiteral("NUM"), 1));
    QTest::keyClick(Area(grid), Qt::Key_Insert);
    Settle();
    if (memos->State() != dsInsert) {
      ADD_FAILURE() << "Insert added no row";
      return 0;
    }
    for (int i = 0; i < 5 && grid->SelectedField() != memos->FieldByName(QStringLiteral("NOTE")); ++i) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus != nullptr && Area(grid)->isAncestorOf(focus) ? focus : Area(grid),
                      Qt::Key_Tab);
      Settle();
    }
    TypeText(Area(grid), text);
    QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(memos->State(), dsBrowse) << client().BoxTexts().join("|").toStdString();
    return Sql(QStringLiteral("SELECT id FROM documents WHERE typeid = 5 AND note = '%1'").arg(text))
        .toInt();
  }

  // The memo wizard opened from its tree item; on its page the memo chosen, the resolutions'
  // tab clicked, the default recipients added and the choice double-clicked. Answers the
  // questions asked (answered Yes).
  QStringList SendOn(int memo, const QString& choice) {
    QStringList asked;
    AnswerYes(&asked);
    OnModal([&](TCustomForm* f) {
      auto* page = dynamic_cast<TWizCardForm*>(f);
      ASSERT_NE(page, nullptr) << f->ClassName().toStdString();
      auto* memos = dynamic_cast<TOrvCustomDBGrid*>(page->FindComponent("MemoGrid"));
      ASSERT_TRUE(memos != nullptr && memos->DataSet() != nullptr);
      ASSERT_TRUE(ClickRowWith(memos, QStringLiteral("ID"), Variant(memo)));
      auto* tabs = page->CardPageControl->Widget()->findChild<QTabBar*>();
      ASSERT_NE(tabs, nullptr);
      QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
      Settle();
      TFDBGrid* next = page->NextEventsDBGrid;
      ASSERT_TRUE(next->DataSet() != nullptr && next->DataSet()->Active());
      ASSERT_TRUE(ClickRowWith(next, QStringLiteral("NAME"), Variant(choice)));
      RightClickAt(Area(next)->viewport(), Cell(next, next->Column(0)->FieldName(),
                                                next->GetCurrentRecord() + 1));
      ASSERT_TRUE(ClickMenuItem(ShownMenu(), QStringLiteral("Добавить получателей по умолчанию")));
      Settle();
      ASSERT_TRUE(ClickRowWith(next, QStringLiteral("NAME"), Variant(choice)));
      QTest::mouseDClick(Area(next)->viewport(), Qt::LeftButton, Qt::NoModifier,
                         Cell(next, next->Column(0)->FieldName(), next->GetCurrentRecord() + 1));
      Settle();
      // A page the move did not close is left the way the user leaves it.
      if (f->ModalResult() == mrNone) f->SetModalResult(mrCancel);
    });
    Reach({200, 250, 251});
    Application->SetModalDriver(nullptr);
    Answered();
    return asked;
  }
};

// A memo its writer has just typed in goes to review like the demo's own drafts: its writer
// holds the draft's resolution, which the choice gives its type.
TEST_F(Memos, ANewMemoIsSentToReviewByItsWriter) {
  const int memo = TypeMemo(QStringLiteral("buh"), QStringLiteral("Прошу выделить проектор"));
  ASSERT_NE(memo, 0);
  EXPECT_EQ(Sql(QStringLiteral("SELECT stateid FROM documents WHERE id = %1").arg(memo)), "11");
  const QStringList asked = SendOn(memo, QStringLiteral("Направить на рассмотрение"));
  EXPECT_EQ(asked, QStringList{QStringLiteral(
                       "Сохранить изменения и перейти в следующее состояние?\r(На рассмотрении)")});
  EXPECT_EQ(Sql(QStringLiteral("SELECT stateid FROM documents WHERE id = %1").arg(memo)), "12");
  // The three default recipients hold the review's resolutions; the two with an address have
  // their letters.
  EXPECT_EQ(Sql(QStringLiteral("SELECT string_agg(r.sender || ':' || r.text, ',' ORDER BY r.sender) "
                               "FROM resolutions r JOIN docstates h ON h.id = r.docstateid "
                               "WHERE h.docid = %1 AND h.stateid = 12")
                    .arg(memo)),
            QStringLiteral("1:Рассмотреть,2:Рассмотреть,3:Рассмотреть"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM outbox")), "2");
}

}  // namespace
