// The main window and its modules before any login: status bar, sizes, options and timers,
// the transaction switches of the main data module, the root form's services.
#include "controls/data_grid.h"
#include "core/environment_startup.h"
#include "platform/data/datasource.h"
#include "platform/data/memdataset.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/main_data.h"
#include "screens/options_form.h"
#include "screens/status_form.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "db/list_menus.h"
#include "platform/classes/comptext.h"
#include "platform/classes/reader.h"
#include "platform/ui/forms.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QMenuBar>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class Forms : public ::testing::Test {
 protected:
  // The client is declared first because the members below are initialized from it in declaration
  // order; placing it after them would read from an object not yet built.
  TClient client{QStringLiteral("Protocol=postgresql-8;Password=;User ID=;HostName=/nonexistent")};
  TBrowForm* w = client.Window();
  TMainDM* dm = client.MainDM();
  // The options form comes from a global accessor rather than from the client, so tests check it
  // for null before use.
  TOpForm* op = orvopf::OpForm();
};

// Panel indexes may be negative and count from the end. With three panels, -1 reaches index 2 and
// -3 reaches index 0, while an index past the end reads an empty string. Each status text set is
// also written to the status log.
TEST_F(Forms, StatusBarOperationsCountFromEitherEnd) {
  IrStatusBar* bar = w;
  ASSERT_EQ(bar->PanelCount(), 3);
  // -1 resolves to 3 + (-1) = 2, the last panel, which the next two checks show is also where the
  // status text lives.
  bar->SetPanelText(-1, S("готово"));
  EXPECT_EQ(bar->PanelText(2), S("готово"));
  EXPECT_EQ(bar->StatusText(), S("готово"));
  bar->SetPanelText(0, S("а"));
  EXPECT_EQ(bar->PanelText(-3), S("а"));
  EXPECT_EQ(bar->PanelText(5), QString());  // out of range reads nothing
  bar->SetStatusText(S("первый"));
  bar->SetStatusText(S("второй"));
  EXPECT_EQ(bar->StatusText(), S("второй"));
  TStatusForm* log = orvstatusf::StatusForm();
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->Memo->Lines()->Strings(0).endsWith(S(" : второй")));
  EXPECT_TRUE(log->Memo->Lines()->Strings(1).endsWith(S(" : первый")));
}

TEST_F(Forms, TheStatusLogKeepsTheNewest4000Lines) {
  TStatusForm* log = orvstatusf::NeedStatusForm();
  // Clearing first makes the count exact, whatever earlier steps already logged.
  log->Memo->Lines()->Clear();
  for (int i = 1; i <= 4001; ++i) log->AddLine(QString::number(i));
  EXPECT_EQ(log->Memo->Lines()->Count(), 4000);
  EXPECT_TRUE(log->Memo->Lines()->Strings(0).endsWith(QStringLiteral(" : 4001")));
  EXPECT_TRUE(log->Memo->Lines()->Strings(3999).endsWith(QStringLiteral(" : 2")));
  // "dd.mm.yyyy hh:nn:ss.zzz : "
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3} : )"))
                  .match(log->Memo->Lines()->Strings(0))
                  .hasMatch());
}

// Returns the captions of an item's direct children in menu order, without descending into
// sub-menus.
QStringList Captions(TMenuItem* item) {
  QStringList out;
  for (int i = 0; i < item->Count(); ++i) out << item->Items(i)->Caption();
  return out;
}

TEST_F(Forms, TheBrowserLayerShowsTheMainMenuAndTheFrameItsToolBars) {
  auto* frame = static_cast<TBrowFrame*>(CreateComponentOfClass(TBrowFrame::StaticClass(), w));
  // Draining pending events after creating the frame lets queued work finish before the menus and
  // buttons are inspected.
  client.Drain();
  ASSERT_FALSE(w->LoginShown());
  // The main menu bar, on the window's widget.
  EXPECT_EQ(w->Menu(), w->MainMenu);
  EXPECT_EQ(Captions(w->MainMenu->Items()),
            (QStringList{S("Операции"), S("Поиск"), S("Печать"), S("Сценарии"), S("Окно")}));
  // Only a menu bar that is a direct child of the window's widget is found. Its five actions must
  // match the five top-level captions above.
  auto* bar = w->Widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->actions().size(), 5);
  // The frame's buttons open the main window's start and window menus and its own tool menu.
  for (TToolButton* b : {frame->StartMenuTB, frame->MainMenuTB, frame->WinMenuTB}) {
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Showing()) << b->Name().toStdString();
  }
  EXPECT_EQ(frame->StartMenuTB->DropdownMenu(), w->StartToolMenu);
  EXPECT_EQ(frame->WinMenuTB->DropdownMenu(), w->WinToolMenu);
  // Unlike the other two buttons, the main-menu button drops down a menu owned by the frame, not
  // by the window.
  EXPECT_EQ(frame->MainMenuTB->DropdownMenu(), frame->MainToolMenu);
  EXPECT_EQ(frame->WinMenuTB->Caption(), S("WinTB"));
  // The tool menu: the main data module's help and about, then the window's exit.
  TMenuItem* tools = frame->MainToolMenu->Items();
  EXPECT_EQ(Captions(tools), (QStringList{S("Справка"), S("О программе..."), S("-"), S("Выйти")}));
  EXPECT_EQ(tools->Items(0)->Action(), dm->HelpAction);
  // The exit action is looked up by component name on the window, and the item must use that same
  // action object.
  EXPECT_EQ(tools->Items(3)->Action(), w->FindComponent(S("ExitAction")));
  // The window menu: windows, the main data module's tools, sizes, then one item per frame.
  const QStringList win = Captions(w->WinToolMenu->Items());
  // Only membership is checked here, so these items may appear in any order; only the last item's
  // position is fixed.
  for (const char* c : {"Новое", "Закрыть все", "Калькулятор", "Календарь", "Доступ", "JScript",
                        "Параметры", "Размер ..."})
    EXPECT_TRUE(win.contains(S(c))) << c;
  EXPECT_EQ(win.last(), S("Дерево"));
  // The calculator item is found by its caption's index in the captured list, which relies on
  // Captions keeping menu order.
  EXPECT_EQ(w->WinToolMenu->Items()->Items(win.indexOf(S("Калькулятор")))->Action(),
            dm->CalcAction);
}

// The frame is reached through two interfaces that must resolve to one root object. With no tree
// item yet, that root reports item id 0 and an empty panel script id.
TEST_F(Forms, TheFrameAnswersAsClientFormHost) {
  auto* frame = static_cast<TBrowFrame*>(CreateComponentOfClass(TBrowFrame::StaticClass(), w));
  client.Drain();
  IXOrvRoot* root = Supports<IXOrvRoot>(frame);
  ASSERT_NE(root, nullptr);
  // Casting the client-form interface back to the root interface must give the same pointer as the
  // direct query.
  EXPECT_EQ(static_cast<IXOrvRoot*>(Supports<IXOrvClientForm>(frame)), root);
  EXPECT_EQ(root->RootEnvironment(), orvenv::GetRootEnv());
  EXPECT_EQ(root->GetItemID(), 0);  // no tree item yet
  EXPECT_EQ(root->GetPanelScriptId(), QString());
  // 10: a hidden control of the frame comes into view with its hidden parent.
  auto* panel = new TPanel(frame);
  panel->SetParent(frame->TreeListViewPanel);
  auto* inner = new TPanel(frame);
  inner->SetParent(panel);
  panel->SetVisible(false);
  inner->SetVisible(false);
  root->ShowClientControl(inner);
  EXPECT_TRUE(inner->Showing());
  root->ShowClientControl(nullptr);  // nothing to show: nothing happens
}

// The timer handler is called directly with no sender instead of waiting for a tick. Panel 0 must
// then hold a two-two-four digit date and panel 1 an hh:mm:ss time.
TEST_F(Forms, TheClockShowsDateAndTime) {
  w->ClockTimerTimer(nullptr);
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d\.\d\d\.\d{4}$)"))
                  .match(w->PanelText(0))
                  .hasMatch());
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral(R"(^\d\d:\d\d:\d\d$)")).match(w->PanelText(1)).hasMatch());
}

// Six size entries are expected. Clicking the parent item itself must leave the width as it was;
// each preset is then clicked by caption and must set both dimensions.
TEST_F(Forms, SizeItemsSetTheWindowSize) {
  ASSERT_EQ(w->SizeMenuItem->Count(), 6);
  w->SetWidth(500);
  w->SetHeight(400);
  w->SizeMenuItemClick(w->SizeMenuItem);  // "Размер ..." changes nothing
  EXPECT_EQ(w->Width(), 500);
  for (const auto& [caption, width, height] :
       {std::tuple{"640x480 (4:3)", 640, 480}, {"1280x720 (16:9)", 1280, 720}}) {
    // Every item whose caption matches is clicked. If none matched, the checks below would fail
    // against the size left by the previous preset.
    for (int i = 0; i < w->SizeMenuItem->Count(); ++i)
      if (w->SizeMenuItem->Items(i)->Caption() == S(caption)) w->SizeMenuItem->Items(i)->Click();
    EXPECT_EQ(w->Width(), width) << caption;
    EXPECT_EQ(w->Height(), height) << caption;
  }
}

// The test starts from the defaults: autosave checked, commit action hidden, tree refresh off.
// Choosing indexes 4 and 1, unchecking autosave and pressing OK applies the timers, turns the
// transaction control on and shows the commit action.
TEST_F(Forms, OptionsSetTimersAndCommitModeAndCancelRestoresDefaults) {
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->AutosaveCB->Checked());
  EXPECT_FALSE(dm->CommitAction->Visible());
  EXPECT_FALSE(op->RefreshTreeTimer->Enabled());
  op->RefreshTreeRG->SetItemIndex(4);  // "30 мин"
  op->AutosaveRG->SetItemIndex(1);     // "1 мин"
  op->AutosaveCB->SetChecked(false);
  op->OkBtnClick(nullptr);
  EXPECT_TRUE(op->RefreshTreeTimer->Enabled());
  // A 30-minute refresh gives 30 × 60 × 1000 = 1800000 ms, and one minute gives 60000 ms.
  EXPECT_EQ(op->RefreshTreeTimer->Interval(), 1800000);
  EXPECT_EQ(op->AutosaveTimer->Interval(), 60000);
  EXPECT_TRUE(dm->TrnCtrl()->IsOn());  // manual commit
  EXPECT_TRUE(dm->CommitAction->Visible());
  // Cancel brings the defaults back into the controls; the timers keep what was applied.
  op->CancelBtnClick(nullptr);
  EXPECT_TRUE(op->AutosaveCB->Checked());
  EXPECT_EQ(op->RefreshTreeRG->ItemIndex(), 0);
  EXPECT_TRUE(op->RefreshTreeTimer->Enabled());
  op->OkBtnClick(nullptr);
  EXPECT_FALSE(op->RefreshTreeTimer->Enabled());
  EXPECT_FALSE(op->AutosaveTimer->Enabled());
  EXPECT_FALSE(dm->CommitAction->Visible());
  // IntervalMs maps a radio index to milliseconds: index 5 gives 3600000, one hour, and index 6
  // gives 0.
  EXPECT_EQ(TOpForm::IntervalMs(5), 3600000);
  EXPECT_EQ(TOpForm::IntervalMs(6), 0);
}

// A recorder replaces the global poster, each of the three timers is fired once by hand, and the
// poster is then cleared so later code posts nothing into this list.
TEST_F(Forms, TimersPostTheirRequestsToTheMainWindow) {
  QList<quint32> posted;
  orvopf::SetPoster([&](quint32 m) { posted << m; });
  for (TTimer* t : {op->RefreshTreeTimer, op->RefreshLookupsTimer, op->AutosaveTimer}) {
    t->SetInterval(3600000);
    t->SetEnabled(true);
    // Each timer is enabled with an hour's interval before Timer() is called by hand, so no real
    // tick adds a second post. It is disabled again straight afterwards.
    t->Timer();
    t->SetEnabled(false);
  }
  orvopf::SetPoster(nullptr);
  // Three distinct consecutive codes are expected, one per timer, in the order the timers were
  // fired.
  EXPECT_EQ(posted, (QList<quint32>{0x2B38, 0x2B39, 0x2B3A}));
}

// With a transaction active, commit and rollback are enabled and version control is disabled.
// Executing version control anyway leaves it unchecked and shows a message. Once the transaction
// is inactive, version control turns on and off, and each call returns true.
TEST_F(Forms, SetActiveAndVersionControl) {
  IrTrnCtrl* trn = dm->TrnCtrl();
  trn->SetActive(true);
  EXPECT_TRUE(dm->CommitAction->Enabled());
  EXPECT_TRUE(dm->RollbackAction->Enabled());
  EXPECT_FALSE(dm->VerCtrlAction->Enabled());
  // Work pending: versions cannot be switched.
  dm->VerCtrlActionExecute(dm->VerCtrlAction);
  EXPECT_FALSE(dm->VerCtrlAction->Checked());
  // Only the first box text is compared. value(0) yields an empty string when no box appeared, so
  // a missing box fails the check instead of crashing.
  EXPECT_EQ(client.BoxTexts().value(0),
            S("Необходимо сохранить или отменить сделанные изменения!"));
  trn->SetActive(false);
  EXPECT_TRUE(dm->VerCtrl()->TurnOn());
  EXPECT_TRUE(dm->VerCtrl()->IsOn());
  EXPECT_TRUE(dm->VerCtrl()->TurnOff());
  EXPECT_FALSE(dm->VerCtrl()->IsOn());
}

// A toolbar action always asks before saving, the autosave timer asks only when confirmation is
// checked, and a commit made directly from code never asks. Every case answers No.
TEST_F(Forms, SaveAsksFromTheToolbarAndTheConfirmingTimerOnly) {
  struct Case {
    const char* from;
    bool confirm;
    bool asks;
  } cases[] = {{"action", false, true},
               {"timer", false, false},
               {"timer", true, true},
               {"code", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.confirm ? " confirming" : ""));
    // Earlier requests are cleared so each case sees only its own boxes.
    client.Dialogs().Requests.clear();
    client.Dialogs().SetResponder([](const TDialogRequest&) {
      TDialogAnswer a;
      a.Button = 7;  // No
      return a;
    });
    op->AutosaveConfirmCB->SetChecked(c.confirm);
    // The case name picks the sender: the commit action, the autosave timer, or null for a commit
    // made from code.
    TObject* sender = QByteArray(c.from) == "action"  ? static_cast<TObject*>(dm->CommitAction)
                      : QByteArray(c.from) == "timer" ? static_cast<TObject*>(op->AutosaveTimer)
                                                      : nullptr;
    // With no sender, the transaction is activated and committed directly, bypassing the action
    // handler. The comma operator keeps both calls in the one unbraced branch.
    if (sender == nullptr)
      dm->TrnCtrl()->SetActive(true), dm->TrnCtrl()->Commit();
    else
      dm->CommitActionExecute(sender);
    EXPECT_EQ(client.BoxTexts(), c.asks ? QStringList{S("Сохранить изменения?")} : QStringList{});
  }
  // The options form and the dialog responder outlive this test, so both are reset here.
  op->AutosaveConfirmCB->SetChecked(false);
  client.Dialogs().SetResponder(nullptr);
}

// With work pending and Cancel answered, close-all stops at the save question. Without pending
// work, the only question asked is whether to close all windows.
TEST_F(Forms, CloseAllWithPendingWorkAndCancelClosesNothing) {
  dm->TrnCtrl()->SetActive(true);
  client.Dialogs().SetResponder([](const TDialogRequest&) {
    TDialogAnswer a;
    a.Button = 2;  // Cancel
    return a;
  });
  client.Click(QStringLiteral("CloseAllAction"));
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Сохранить изменения?")});
  // Commit still being enabled shows the pending work survived the cancelled close.
  EXPECT_TRUE(dm->CommitAction->Enabled());
  dm->TrnCtrl()->SetActive(false);
  client.Dialogs().Requests.clear();
  client.Click(QStringLiteral("CloseAllAction"));
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Закрыть все окна?")});
  client.Dialogs().SetResponder(nullptr);
}

TEST_F(Forms, DestroyTagComponentsFreesExactlyThatTag) {
  // The window owns three new components tagged 7, 7 and 3.
  for (int tag : {7, 7, 3}) (new TComponent(w))->SetTag(tag);
  auto count = [&](int tag) {
    int n = 0;
    // Each match adds a bool that converts to 1, counted across every component the window owns.
    for (int i = 0; i < w->ComponentCount(); ++i) n += w->Components(i)->Tag() == tag;
    return n;
  };
  ASSERT_EQ(count(7), 2);
  w->SetDestroyTagComponents(7);
  EXPECT_EQ(count(7), 0);
  EXPECT_EQ(count(3), 1);
  // After the destroy, the property reads back 0 rather than the tag that was set.
  EXPECT_EQ(w->DestroyTagComponents(), 0);
}

// Returns the grid's column field names in column order.
QStringList ColumnNames(TOrvCustomDBGrid* grid) {
  QStringList names;
  for (int i = 0; i < grid->Columns()->Count(); ++i) names << grid->Column(i)->FieldName();
  return names;
}

// A one-record, three-field dataset in memory feeds a form grid with NOTE hidden. Picking the
// popup's all-fields item shows every field and checks the item; picking it again restores the
// hidden set.
TEST_F(Forms, AllFieldsShowsEveryFieldInTheFormsGridsAndBack) {
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("NAME", ftString, 20);
  ds.FieldDefs().Add("NOTE", ftString, 20);
  ds.CreateDataSet();
  ds.AppendRecord({1, "A", "x"});
  TDataSource source(nullptr);
  source.SetDataSet(&ds);
  auto* grid = new TFDBGrid(w);
  // The grid is made with plain new, so AfterConstruction is called here before it gets a data
  // source.
  grid->AfterConstruction();
  grid->SetDataSource(&source);
  grid->SetHiddenFields(QStringLiteral("NOTE"));
  ASSERT_EQ(ColumnNames(grid), (QStringList{"ID", "NAME"}));
  ASSERT_TRUE(client.Pick(w->RootPopupMenu, S("Все поля"), QPoint(10, 10)));
  EXPECT_TRUE(w->PopUpShowAllFields->Checked());
  EXPECT_EQ(ColumnNames(grid), (QStringList{"ID", "NAME", "NOTE"}));
  ASSERT_TRUE(client.Pick(w->RootPopupMenu, S("Все поля"), QPoint(10, 10)));
  EXPECT_FALSE(w->PopUpShowAllFields->Checked());
  EXPECT_EQ(ColumnNames(grid), (QStringList{"ID", "NAME"}));
  // The grid is freed while the data source and dataset it points at still live on the stack.
  grid->Free();
}

// With no setup panel present, NeedSetupPanel must throw; FAIL marks the test failed if the call
// returns normally.
TEST_F(Forms, NeedSetupPanelWithoutAnyRaises) {
  EXPECT_FALSE(w->HasSetupPanel());
  try {
    w->NeedSetupPanel();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), S("Панель настроек не найдена"));
  }
}

// Counts calls to Click, so the test can see that a menu item's handler fired.
class TMenuClicks : public TComponent {
  ORV_CLASS(TMenuClicks, TComponent)
  explicit TMenuClicks(TComponent* owner) : TComponent(owner) {}
  void Click(TObject*) { ++Count; }
  int Count = 0;
};

// A stored form's menu may hold the program's own script items: the client reads them from
// the form's text, and the bar shows each with its shortcut, which the keys then reach.
TEST_F(Forms, AStoredFormsScriptMenuItemsShowWithTheirShortcuts) {
  // The form is read from component text. RunMI carries a script id and a Ctrl+F7 shortcut, while
  // OddMI has no script id and a shortcut text that names no key.
  auto* form = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), w));
  TReader reader;
  reader.ReadRootComponent(ParseComponentText(S("object MenuForm: TForm\n"
                                                "  Menu = MainMenu1\n"
                                                "  object MainMenu1: TMainMenu\n"
                                                "    object FileMI: TMenuItem\n"
                                                "      Caption = 'Файл'\n"
                                                "      object RunMI: TOrvMenuItem\n"
                                                "        Caption = 'Выполнить'\n"
                                                "        ScriptID = 'ДОК.ВЫПОЛНИТЬ'\n"
                                                "        ShortCutText = 'Ctrl+F7'\n"
                                                "      end\n"
                                                "      object OddMI: TOrvMenuItem\n"
                                                "        Caption = 'Без клавиши'\n"
                                                "        ShortCutText = 'Нет такой клавиши'\n"
                                                "      end\n"
                                                "    end\n"
                                                "  end\n"
                                                "end\n")),
                           form);
  auto* run = dynamic_cast<TOrvMenuItem*>(form->FindComponent(S("RunMI")));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->ScriptID, S("ДОК.ВЫПОЛНИТЬ"));
  TMenuClicks clicks(nullptr);
  // The click event is bound to a counter held on the stack, which outlives the key press below.
  run->OnClick.Bind<&TMenuClicks::Click>(&clicks);
  form->Show();
  // Draining lets the shown form build its menu bar before it is searched.
  client.Drain();
  auto* bar = form->Widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  QMenu* file = bar->actions().at(0)->menu();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->actions().size(), 2);
  EXPECT_EQ(file->actions().at(0)->text(), S("Выполнить"));
  EXPECT_EQ(file->actions().at(0)->shortcut(), QKeySequence(S("Ctrl+F7")));
  // A text that names no key gives the item none.
  EXPECT_TRUE(file->actions().at(1)->shortcut().isEmpty());
  // The key press is sent to the form's widget, not the menu, so the shortcut must reach the item
  // through the bar.
  QTest::keyClick(form->Widget(), Qt::Key_F7, Qt::ControlModifier);
  client.Drain();
  EXPECT_EQ(clicks.Count, 1);
  form->Free();
}

}  // namespace

// The description body is empty: TMenuClicks declares no properties.
ORV_DESCRIBE(TMenuClicks) {}
