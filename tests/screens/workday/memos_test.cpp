// Memos as their writers work on them: a memo typed into "Служебные записки", then sent on
// from the memo wizard ("Карточки записок"): the resolutions' tab opened, the default
// recipients added from the recipients' menu, a double click on a choice answered.
#include "workday.h"

#include "screens/select_form.h"
#include "screens/wizard_card.h"

#include <QtCore/QDeadlineTimer>
#include <QtWidgets/QTabBar>

#include <functional>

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

  // "Добавить получателей по умолчанию" from the recipients' menu, on the row current there.
  void AddDefaultRecipients(TFDBGrid* next) {
    RightClickAt(Area(next)->viewport(),
                 Cell(next, next->Column(0)->FieldName(), next->GetCurrentRecord() + 1));
    ASSERT_TRUE(ClickMenuItem(ShownMenu(), QStringLiteral("Добавить получателей по умолчанию")));
    Settle();
  }

  // The memo wizard opened from its tree item (the memo list first, so that it opens anew);
  // on its page the memo chosen, the resolutions' tab clicked, the default recipients added
  // when asked for, chosen run on the page and the choice double-clicked; then after runs on
  // the page. Answers the questions asked and the boxes shown (answered Yes).
  using TStep = std::function<void(TWizCardForm*)>;
  QStringList SendOn(int memo, const QString& choice, bool recipients = true,
                     const TStep& after = {}, const TStep& chosen = {}) {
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
      if (recipients) AddDefaultRecipients(next);
      if (chosen) chosen(page);
      ASSERT_TRUE(ClickRowWith(next, QStringLiteral("NAME"), Variant(choice)));
      QTest::mouseDClick(Area(next)->viewport(), Qt::LeftButton, Qt::NoModifier,
                         Cell(next, next->Column(0)->FieldName(), next->GetCurrentRecord() + 1));
      Settle();
      if (after) after(page);
      // A page the move did not close is left the way the user leaves it.
      if (f->ModalResult() == mrNone) f->SetModalResult(mrCancel);
    });
    Reach({200, 250});
    Reach({200, 250, 251});
    Application->SetModalDriver(nullptr);
    Answered();
    return asked;
  }
  static QString State(int memo) {
    return Sql(QStringLiteral("SELECT stateid FROM documents WHERE id = %1").arg(memo));
  }
  // The resolutions given on the memo's state row of the state, "sender:text" by sender.
  static QString Resolutions(int memo, int state) {
    return Sql(QStringLiteral("SELECT string_agg(r.sender || ':' || r.text, ',' ORDER BY r.sender) "
                              "FROM resolutions r JOIN docstates h ON h.id = r.docstateid "
                              "WHERE h.docid = %1 AND h.stateid = %2")
                   .arg(memo)
                   .arg(state));
  }
  // What the user is told once the memo moved.
  static QString Moved(int memo, const char* state) {
    return QStringLiteral("Документ %1 переведён в состояние \"%2\".")
        .arg(Sql(QStringLiteral("SELECT num FROM documents WHERE id = %1").arg(memo)),
             QString::fromUtf8(state));
  }
  static QString Question(const char* state) {
    return QStringLiteral("Сохранить изменения и перейти в следующее состояние?\r(%1)")
        .arg(QString::fromUtf8(state));
  }
};

// After the move the user is told where the memo went, and the panel shows the memos, read
// again, on the memo moved: its new state in sight. Each column of the resolutions that starts in
// sight shows its title there (a wide text column had its title centred out of sight).
TEST_F(Memos, AfterTheMoveTheMemosShowTheMemoMoved) {
  const int memo = TypeMemo(QStringLiteral("buh"), QStringLiteral("Прошу выдать пропуск"));
  ASSERT_NE(memo, 0);
  QStringList untitled;
  const QStringList asked =
      SendOn(memo, QStringLiteral("Направить на рассмотрение"), false, {}, [&](TWizCardForm* page) {
        TFDBGrid* g = page->EventsDBGrid;
        const int width = Area(g)->viewport()->width();
        for (int i = 0; i < g->Columns()->Count(); ++i) {
          const TRect r = g->CellRect(g->VectorToGrid(i), g->GetFixedRows() - 1);
          if (r.Left < width && (r.Left + r.Right) / 2 >= width)
            untitled << g->Column(i)->FieldName();
        }
        Shot(page, QStringLiteral("memo-card.png"));
      });
  EXPECT_TRUE(untitled.isEmpty()) << untitled.join("|").toStdString();
  EXPECT_EQ(asked.value(1), Moved(memo, "На рассмотрении"));
  auto* memos = Panel<TGridFrame>("MemosFrame");
  ASSERT_NE(memos, nullptr);
  EXPECT_TRUE(memos->Visible());
  TDataSet* rows = memos->DBGrid->DataSet();
  ASSERT_TRUE(rows != nullptr && rows->Active());
  EXPECT_EQ(rows->FieldByName(QStringLiteral("ID"))->AsInteger(), memo);
  EXPECT_EQ(rows->FieldByName(QStringLiteral("STATENAME"))->AsString(), S("На рассмотрении"));
  Shot(QStringLiteral("memo-after-move.png"));
}

// A memo its writer has just typed in goes to review like the demo's own drafts: its writer
// holds the draft's resolution, which the choice gives its type.
TEST_F(Memos, ANewMemoIsSentToReviewByItsWriter) {
  const int memo = TypeMemo(QStringLiteral("buh"), QStringLiteral("Прошу выделить проектор"));
  ASSERT_NE(memo, 0);
  const int letters = Sql("SELECT count(*) FROM outbox").toInt();
  EXPECT_EQ(State(memo), "11");
  EXPECT_EQ(SendOn(memo, QStringLiteral("Направить на рассмотрение")),
            (QStringList{Question("На рассмотрении"), Moved(memo, "На рассмотрении")}));
  EXPECT_EQ(State(memo), "12");
  // The three default recipients hold the review's resolutions; the two with an address have
  // their letters.
  EXPECT_EQ(Resolutions(memo, 12), QStringLiteral("1:Рассмотреть,2:Рассмотреть,3:Рассмотреть"));
  EXPECT_EQ(Sql("SELECT count(*) FROM outbox").toInt(), letters + 2);
}

// A memo never stands where nobody can move it: sent on without recipients, its writer holds
// the review's resolution; sent back to its draft, the draft's resolution again; and so on to
// its approval.
TEST_F(Memos, AMemoSentOnAloneOrSentBackStaysWithItsWriter) {
  const int memo = TypeMemo(QStringLiteral("buh"), QStringLiteral("Прошу заменить картридж"));
  ASSERT_NE(memo, 0);
  const QString letters = Sql("SELECT count(*) FROM outbox");
  EXPECT_EQ(SendOn(memo, QStringLiteral("Направить на рассмотрение"), false),
            (QStringList{Question("На рассмотрении"), Moved(memo, "На рассмотрении")}));
  EXPECT_EQ(State(memo), "12");
  EXPECT_EQ(Resolutions(memo, 12), QStringLiteral("2:Рассмотреть"));
  EXPECT_EQ(SendOn(memo, QStringLiteral("Вернуть на доработку"), false),
            (QStringList{Question("Проект"), Moved(memo, "Проект")}));
  EXPECT_EQ(State(memo), "11");
  EXPECT_EQ(SendOn(memo, QStringLiteral("Направить на рассмотрение"), false),
            (QStringList{Question("На рассмотрении"), Moved(memo, "На рассмотрении")}));
  EXPECT_EQ(State(memo), "12");
  EXPECT_EQ(SendOn(memo, QStringLiteral("Утвердить"), false),
            (QStringList{Question("Утверждена"), Moved(memo, "Утверждена")}));
  EXPECT_EQ(State(memo), "13");
  EXPECT_EQ(Sql("SELECT count(*) FROM outbox"), letters) << "nobody chosen, nobody written to";
}

// A reader's choice is refused and leaves the resolution as the server holds it: the card
// goes on following the memo chosen.
TEST_F(Memos, AReadersChoiceIsRefusedAndTheCardFollowsTheMemos) {
  ASSERT_TRUE(LogIn(QStringLiteral("gost")));
  const QString held = Sql("SELECT coalesce(etypeid::text, '-') FROM resolutions WHERE docid = 9003");
  const QStringList asked =
      SendOn(9003, QStringLiteral("Направить на рассмотрение"), false, [&](TWizCardForm* page) {
        TDataSet* events = page->EventsDBGrid->DataSet();
        EXPECT_EQ(events->State(), dsBrowse);
        EXPECT_EQ(events->FieldByName(QStringLiteral("ETYPEID"))->AsInteger(), 100);
        auto* memos = dynamic_cast<TOrvCustomDBGrid*>(page->FindComponent("MemoGrid"));
        ASSERT_TRUE(ClickRowWith(memos, QStringLiteral("ID"), Variant(9001)));
        EXPECT_EQ(events->FieldByName(QStringLiteral("DOCID"))->AsInteger(), 9001)
            << "the resolutions of the memo chosen";
      });
  EXPECT_EQ(asked, QStringList{QStringLiteral("Нет права \"Изменение\" на \"Служебные записки\"")});
  EXPECT_EQ(State(9003), "11");
  EXPECT_EQ(Sql("SELECT coalesce(etypeid::text, '-') FROM resolutions WHERE docid = 9003"), held);
}

// Pixels of the control as its parent draws it that are dark enough to be text in the system
// colour.
int DarkPixels(TControl* c) {
  const TPoint origin = c->Parent()->ClientOrigin();
  const QImage img = c->Parent()->Widget()
                         ->grab(QRect(c->Left() + origin.X, c->Top() + origin.Y, c->Width(),
                                      c->Height()))
                         .toImage();
  int dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 100 ? 1 : 0;
  return dark;
}

// On the wizard's only page "Назад" leads nowhere and reads so: its caption greys out, while
// "Далее" stays black.
TEST_F(Memos, BackOnTheFirstPageReadsAsDisabled) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh")));
  int back = -1;
  int next = -1;
  OnModal([&](TCustomForm* f) {
    auto* page = dynamic_cast<TWizCardForm*>(f);
    ASSERT_NE(page, nullptr);
    Settle();
    EXPECT_FALSE(page->BackBtn->Enabled());
    EXPECT_TRUE(page->OkSpeedBtn->Enabled());
    back = DarkPixels(page->BackBtn);
    next = DarkPixels(page->OkSpeedBtn);
    f->SetModalResult(mrCancel);
  });
  Reach({200, 250, 251});
  Application->SetModalDriver(nullptr);
  EXPECT_GT(next, 20);
  EXPECT_EQ(back, 0);
}

// A recipient the writer does not want is taken off the list (Ctrl+Delete, confirmed) and gets
// no resolution when the memo moves; the others do.
TEST_F(Memos, ARecipientTakenOffTheListGetsNoResolution) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh")));
  int left = -1;
  const QStringList asked = SendOn(
      9003, QStringLiteral("Направить на рассмотрение"), true, {}, [&](TWizCardForm* page) {
        TFDBGrid* next = page->NextEventsDBGrid;
        ASSERT_TRUE(ClickRowWith(next, QStringLiteral("SENDER"), Variant(3)));
        QTest::keyClick(Area(next), Qt::Key_Delete, Qt::ControlModifier);
        Settle();
        left = next->DataSet()->RecordCount();
      });
  EXPECT_EQ(asked, (QStringList{QStringLiteral("Удалить элемент?"), Question("На рассмотрении"),
                                Moved(9003, "На рассмотрении")}));
  EXPECT_EQ(left, 3) << "the choice and two people";
  EXPECT_EQ(State(9003), "12");
  EXPECT_EQ(Resolutions(9003, 12), QStringLiteral("1:Рассмотреть,2:Рассмотреть"));
}

// A memo another user moved while the card was open: its default recipients and the choice are
// refused with what happened, in words, and the memo stays where that user moved it.
TEST_F(Memos, AMemoMovedMeanwhileIsSaidSo) {
  const int memo = TypeMemo(QStringLiteral("buh"), QStringLiteral("Прошу продлить пропуск"));
  ASSERT_NE(memo, 0);
  const QString num = Sql(QStringLiteral("SELECT num FROM documents WHERE id = %1").arg(memo));
  const QStringList asked =
      SendOn(memo, QStringLiteral("Направить на рассмотрение"), false, {}, [&](TWizCardForm* page) {
        Sql(QStringLiteral("UPDATE documents SET stateid = 12 WHERE id = %1;"
                           "INSERT INTO docstates (docid, stateid, changed, uid) "
                           "VALUES (%1, 12, localtimestamp(0), 1)")
                .arg(memo));
        AddDefaultRecipients(page->NextEventsDBGrid);
      });
  const QString moved =
      QStringLiteral("Документ %1 уже перешёл в состояние \"На рассмотрении\": ").arg(num);
  EXPECT_EQ(asked, (QStringList{QStringLiteral("Получатели по умолчанию не добавлены: ") + moved +
                                    QStringLiteral("получатели состояния \"Проект\" не добавляются"),
                                moved + QStringLiteral("резолюции состояния \"Проект\" не изменяются")}));
  EXPECT_EQ(State(memo), "12");
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM docstates WHERE docid = %1").arg(memo)), "2");
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM cardrecipients WHERE docid = %1").arg(memo)), "0");
  EXPECT_EQ(Sql(QStringLiteral("SELECT coalesce(etypeid::text, '-') FROM resolutions WHERE docid = %1")
                    .arg(memo)),
            "-");
}

// A memo whose text another user changed while the card was open: the move would save the text
// the card read over the other's, so it is refused as a whole and the memo keeps both its state
// and the other's text.
TEST_F(Memos, AMemoChangedMeanwhileIsNotMovedOverTheChange) {
  const int memo = TypeMemo(QStringLiteral("buh"), QStringLiteral("Прошу выдать ключ"));
  ASSERT_NE(memo, 0);
  const QString num = Sql(QStringLiteral("SELECT num FROM documents WHERE id = %1").arg(memo));
  const QString theirs = QStringLiteral("Прошу выдать два ключа");
  const QStringList asked =
      SendOn(memo, QStringLiteral("Направить на рассмотрение"), false, {}, [&](TWizCardForm*) {
        Sql(QStringLiteral("UPDATE documents SET note = '%1' WHERE id = %2").arg(theirs).arg(memo));
      });
  const QString refusal = asked.value(1);
  EXPECT_EQ(asked.value(0), Question("На рассмотрении"));
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("Документ не переведён в следующее состояние")))
      << asked.join("|").toStdString();
  EXPECT_TRUE(refusal.contains(
      QStringLiteral("Служебная записка %1 изменена другим пользователем").arg(num)))
      << asked.join("|").toStdString();
  EXPECT_EQ(State(memo), "11");
  EXPECT_EQ(Sql(QStringLiteral("SELECT note || ' ' || (SELECT count(*) FROM docstates WHERE "
                               "docid = %1) FROM documents WHERE id = %1")
                    .arg(memo)),
            theirs + QStringLiteral(" 1"));
}

// "Выбрать" on a resolution's type opens the resolution types, titled in the user's language.
TEST_F(Memos, TheResolutionTypesAreTitledInRussian) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh")));
  QStringList titles;
  int pickers = 0;
  OnModal([&](TCustomForm* f) {
    if (auto* picker = dynamic_cast<TSelectForm*>(f)) {
      ++pickers;
      for (int i = 0; i < picker->DBGrid->Columns()->Count(); ++i)
        titles << picker->DBGrid->Column(i)->Title()->Caption().trimmed();
      f->SetModalResult(mrCancel);
      return;
    }
    auto* page = dynamic_cast<TWizCardForm*>(f);
    ASSERT_NE(page, nullptr);
    auto* memos = dynamic_cast<TOrvCustomDBGrid*>(page->FindComponent("MemoGrid"));
    ASSERT_TRUE(ClickRowWith(memos, QStringLiteral("ID"), Variant(9003)));
    auto* tabs = page->CardPageControl->Widget()->findChild<QTabBar*>();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    Settle();
    TFDBGrid* events = page->EventsDBGrid;
    TField* type = events->DataSet()->FieldByName(QStringLiteral("EVENT_NAME"));
    ClickAt(events, Cell(events, events->Column(0)->FieldName(), 1));
    for (int i = 0; i < 8 && events->SelectedField() != type; ++i) {
      QTest::keyClick(Area(events), Qt::Key_Right);
      Settle();
    }
    ASSERT_EQ(events->SelectedField(), type);
    ASSERT_TRUE(page->SelectBtn->Enabled());
    QTest::mouseClick(page->SelectBtn->Widget(), Qt::LeftButton);
    // The picker shows from a timer, later on a loaded machine.
    const QDeadlineTimer deadline(30000);
    while (pickers == 0 && !deadline.hasExpired()) {
      QTest::qWait(50);
      Settle();
    }
    f->SetModalResult(mrCancel);
  });
  Reach({200, 250, 251});
  Application->SetModalDriver(nullptr);
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(titles, QStringList{QStringLiteral("Резолюция")});
}

}  // namespace
