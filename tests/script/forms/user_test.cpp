// What the user meets on the forms scripts build: the standard controls answering keys, the
// message and query dialogs (the program's own forms) answered by clicks and typing, and
// data-aware controls showing and changing their records.
#include "fixture.h"

#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/qtdialogs.h"
#include "platform/ui/stdctrls.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

namespace {

// Returns null when the name is unknown, when the component is not a TWinControl, or when its Qt
// widget is not a W. Callers check the result before they use it.
template <class W>
W* WidgetOf(TCustomForm* f, const char* name) {
  auto* control = dynamic_cast<TWinControl*>(f->FindComponent(QString::fromLatin1(name)));
  return control != nullptr ? qobject_cast<W*>(control->Widget()) : nullptr;
}

// Once the script's form is open, the driver types into the Qt widgets and records what they show.
// It then closes the form through the default button.
TEST_F(ScriptFormsTest, StandardControlsAnswerTheUsersKeys) {
  QStringList seen;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* upper = WidgetOf<QLineEdit>(f, "Upper");
    auto* locked = WidgetOf<QLineEdit>(f, "Locked");
    auto* memo = WidgetOf<QPlainTextEdit>(f, "Memo");
    auto* combo = WidgetOf<QComboBox>(f, "Combo");
    auto* check = WidgetOf<QCheckBox>(f, "Check");
    auto* list = WidgetOf<QListWidget>(f, "List");
    auto* bar = WidgetOf<QScrollBar>(f, "Bar");
    ASSERT_TRUE(upper && locked && memo && combo && check && list && bar);
    // CharCase and MaxLength act on the widget itself: of "abcdef" only the first three keys are
    // kept and shown as "ABC".
    QTest::keyClicks(upper, "abcdef");
    // ReadOnly makes the widget drop the keys, so it still reads "ro".
    QTest::keyClicks(locked, "zz");
    seen << upper->text() << locked->text();
    // Without moving the cursor to the end, "!" would land before "one"; the script then reads
    // "one!\r\n" with its line break.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "!");
    // csDropDownList gives a non-editable box, and ItemIndex 1 selects "b".
    seen << combo->currentText() + (combo->isEditable() ? " editable" : " fixed");
    // Recorded before Space, so it shows the cbGrayed state the script set.
    seen << QString::number(check->checkState());
    QTest::keyClick(check, Qt::Key_Space);
    QStringList items;
    // Sorted was set after 'c','a','b' were added, yet the widget lists them as a,b,c. The
    // script's last Items is the list box's, so Items.Strings[0] also reads "a".
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    seen << items.join(',');
    // Script Max 10, Position 4, SmallChange 2 and LargeChange 3 map to value 4, range 0..10,
    // singleStep 2 and pageStep 3.
    seen << QStringLiteral("%1 of %2..%3 by %4/%5")
                .arg(bar->value())
                .arg(bar->minimum())
                .arg(bar->maximum())
                .arg(bar->singleStep())
                .arg(bar->pageStep());
    // Return reaches the button whose Default is True. Its ModalResult mrOk ends ShowModal with 1,
    // the leading "1" of the result.
    QTest::keyClick(upper, Qt::Key_Return);  // the default button
  });
  // Controls are made both with Create(F) and with CreateComponent plus InsertComponent. Each gets
  // the Name that WidgetOf looks up.
  const QString program = QStringLiteral(
      "function Show: string;\n"
      "var F: TForm; U, L: TEdit; M: TMemo; C: TComboBox; X: TCheckBox; B: TListBox;\n"
      "  S: TScrollBar; K: TButton; Items: TStrings;\n"
      "begin\n"
      "  F := F.CreateNew(nil);\n"
      "  U := U.Create(F); U.Name := 'Upper'; U.Parent := F;\n"
      "  U.CharCase := ecUpperCase; U.MaxLength := 3;\n"
      "  L := L.Create(F); L.Name := 'Locked'; L.Parent := F; L.Text := 'ro'; L.ReadOnly := True;\n"
      "  M := M.Create(F); M.Name := 'Memo'; M.Parent := F; Items := M.Lines; Items.Add('one');\n"
      "  C := CreateComponent('TComboBox'); C.Name := 'Combo'; F.InsertComponent(C);\n"
      "  C.Parent := F;\n"
      "  Items := C.Items; Items.Add('a'); Items.Add('b'); C.Style := csDropDownList;\n"
      "  C.ItemIndex := 1;\n"
      "  X := CreateComponent('TCheckBox'); X.Name := 'Check'; F.InsertComponent(X);\n"
      "  X.Parent := F;\n"
      "  X.AllowGrayed := True; X.State := cbGrayed;\n"
      "  B := B.Create(F); B.Name := 'List'; B.Parent := F; Items := B.Items;\n"
      "  Items.Add('c'); Items.Add('a'); Items.Add('b'); B.Sorted := True;\n"
      "  S := S.Create(F); S.Name := 'Bar'; S.Parent := F; S.Kind := sbVertical; S.Max := 10;\n"
      "  S.Position := 4; S.LargeChange := 3; S.SmallChange := 2;\n"
      "  K := K.Create(F); K.Parent := F; K.ModalResult := mrOk; K.`Default` := True;\n"
      "  Result := IntToStr(F.ShowModal) + ' ' + U.Text + ' ' + L.Text + ' ' + M.Text + ' '\n"
      "    + C.Text + ' ' + IntToStr(X.State) + ' ' + Items.Strings[0];\n"
      "  F.Free;\n"
      "end;\n"
      "begin end.");
  // The result is "1" from ShowModal, then "ABC", "ro", "one!\r\n", "b", the check state 1 and
  // "a", each separated by a blank.
  EXPECT_EQ(Run(program, "Show"), "1 ABC ro one!\r\n b 1 a");
  // Qt's partial check is 1; Space takes the grayed box to checked (the script reads cbChecked).
  EXPECT_EQ(seen, (QStringList{"ABC", "ro", "b fixed", "1", "a,b,c", "4 of 0..10 by 2/3"}));
}

// A list box the script lets the user select several items in keeps what the user clicked:
// a click and a Ctrl+click leave both items highlighted.
TEST_F(ScriptFormsTest, AMultiSelectListKeepsTheUsersChoice) {
  // Start at -1 so a driver that never runs shows up as a mismatch.
  int highlighted = -1;
  int selCount = -1;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* list = WidgetOf<QListWidget>(f, "List");
    ASSERT_NE(list, nullptr);
    // A plain click selects x; the Ctrl+click adds z without dropping x.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(2)).center());
    // The Qt selection and the component's SelCount must agree.
    highlighted = int(list->selectedItems().size());
    selCount = dynamic_cast<TCustomListBox*>(f->FindComponent("List"))->SelCount();
    // The form has no button, so the driver sets the modal result itself.
    f->SetModalResult(mrOk);
  });
  // ItemIndex follows the last item clicked, z at index 2, even with two items selected.
  EXPECT_EQ(Run("function Pick: string; var F: TForm; B: TListBox; Items: TStrings;\n"
                "begin\n"
                "  F := F.CreateNew(nil);\n"
                "  B := B.Create(F); B.Name := 'List'; B.Parent := F; B.MultiSelect := True;\n"
                "  Items := B.Items; Items.Add('x'); Items.Add('y'); Items.Add('z');\n"
                "  F.ShowModal; Result := IntToStr(B.ItemIndex); F.Free;\n"
                "end;\n"
                "begin end.",
                "Pick"),
            "2");
  EXPECT_EQ(highlighted, 2);
  EXPECT_EQ(selCount, 2);
}

// The message dialog shows the buttons the list names (element 0 the count) and answers the
// one clicked; the query dialog hands back what was typed after OK and keeps the old text
// after Esc.
TEST_F(ScriptFormsTest, ScriptDialogsShowTheirButtonsAndTakeTheAnswer) {
  // While this scope lives, MessageDlg and InputQuery build real forms, which the modal driver
  // then receives.
  TQtDialogs qt;
  TDialogServiceScope service(&qt);
  QStringList shown;
  Application->SetModalDriver([&](TCustomForm* f) {
    QStringList buttons;
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<TButton*>(f->Components(i))) buttons << b->Caption();
    shown << f->Caption() + ": " + buttons.join(',');
    // Buttons are found by their component names "No" and "OK", while their captions are
    // localized.
    if (f->Name() == "MessageDialog") {
      const char* press = buttons.contains("Нет") ? "No" : "OK";
      QTest::mouseClick(WidgetOf<QWidget>(f, press), Qt::LeftButton);
      return;
    }
    // A query dialog: selecting all makes "typed" replace the old text. Return accepts only in the
    // dialog captioned "Ok"; the others are cancelled with Escape.
    auto* line = WidgetOf<QLineEdit>(f, "Value");
    line->selectAll();
    QTest::keyClicks(line, "typed");
    QTest::keyClick(line, f->Caption() == "Ok" ? Qt::Key_Return : Qt::Key_Escape);
  });
  // First dialog: element 0 is 2, so Да and Нет show, and clicking No answers 7. The other three
  // show only OK and answer 1. A cancelled InputQuery returns False and leaves s as "typed", the
  // text the first query stored.
  const QString program = QStringLiteral(
      "function Ask: string; var s: string;\n"
      "begin\n"
      "  Result := IntToStr(MessageDlg('Удалить?', mtConfirmation, [2, mbYes, mbNo], 0));\n"
      "  Result := Result + IntToStr(MessageDlg('a', mtWarning, [2, mbOK, mbOK], 0));\n"
      "  Result := Result + IntToStr(MessageDlg('b', mtError, [0, mbYes, mbNo], 0));\n"
      "  Result := Result + IntToStr(MessageDlg('c', mtInformation, [mbYes, mbNo], 0));\n"
      "  s := 'old'; if InputQuery('Ok', 'Name', s) then Result := Result + ' T' + s;\n"
      "  if not InputQuery('Esc', 'Name', s) then Result := Result + ' F' + s;\n"
      "  Result := Result + ' ' + InputBox('Ok', 'Name', 'default');\n"
      "end;\n"
      "begin end.");
  EXPECT_EQ(Run(program, "Ask"), "7111 Ttyped Ftyped typed");
  EXPECT_EQ(shown,
            (QStringList{"Подтверждение: Да,Нет", "Предупреждение: OK", "Ошибка: OK",
                         "Информация: OK", "Ok: OK,Отмена", "Esc: OK,Отмена", "Ok: OK,Отмена"}));
}

// Data-aware controls a script binds show the current record; what the user types and ticks
// is posted by the navigator's button, and the script's own navigator calls move the record.
TEST_F(ScriptFormsTest, DataAwareControlsAScriptBindsShowAndPostTheRecord) {
  // Two records are added and the cursor goes back to the first, so the bound controls open on ID
  // 1.
  TMemDataSet table(nullptr);
  table.FieldDefs().Add("ID", ftInteger);
  table.FieldDefs().Add("NAME", ftString, 20);
  table.FieldDefs().Add("OK", ftBoolean);
  table.CreateDataSet();
  table.AppendRecord({1, S("Анна"), true});
  table.AppendRecord({2, S("Борис"), false});
  table.First();
  TDataSource source(nullptr);
  source.SetDataSet(&table);
  QStringList seen;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* line = WidgetOf<QLineEdit>(f, "Name");
    auto* box = WidgetOf<QCheckBox>(f, "Ok");
    auto* id = dynamic_cast<TControl*>(f->FindComponent("Id"));
    auto* nav = dynamic_cast<TDBNavigator*>(f->FindComponent("Nav"));
    ASSERT_TRUE(line && box && id && nav);
    // Анна's True shows as Qt::Checked (2), and the TDBText caption shows ID 1.
    seen << line->text() + ' ' + QString::number(box->checkState()) + ' ' + id->Caption();
    line->selectAll();
    QTest::keyClicks(line, "Vera");
    QTest::keyClick(box, Qt::Key_Space);
    // Post writes Vera and the cleared box into record 1. Next then shows Борис, unchecked, with
    // ID 2.
    QTest::mouseClick(nav->Buttons(nbPost)->Widget(), Qt::LeftButton);
    QTest::mouseClick(nav->Buttons(nbNext)->Widget(), Qt::LeftButton);
    seen << line->text() + ' ' + QString::number(box->checkState()) + ' ' + id->Caption();
    f->SetModalResult(mrOk);
  });
  // Compile answers an empty string when the program compiles.
  ASSERT_EQ(
      root->Compile("function Bind(S: TDataSource): string;\n"
                    "var F: TForm; E: TDBEdit; C: TDBCheckBox; T: TDBText; N: TDBNavigator;\n"
                    "  Fd: TField;\n"
                    "begin\n"
                    "  F := F.CreateNew(nil);\n"
                    "  E := E.Create(F); E.Name := 'Name'; E.Parent := F; E.DataSource := S;\n"
                    "  E.DataField := 'NAME';\n"
                    "  C := C.Create(F); C.Name := 'Ok'; C.Parent := F; C.DataSource := S;\n"
                    "  C.DataField := 'OK';\n"
                    "  T := T.Create(F); T.Name := 'Id'; T.Parent := F; T.DataSource := S;\n"
                    "  T.DataField := 'ID';\n"
                    "  N := N.Create(F); N.Name := 'Nav'; N.Parent := F; N.DataSource := S;\n"
                    "  N.SetBounds(0, 100, 240, 25);\n"
                    "  Fd := E.Field; Result := Fd.FieldName + ' ' + IntToStr(C.State);\n"
                    "  F.ShowModal;\n"
                    "  N.BtnClick(nbPrior);\n"
                    "  Result := Result + ' ' + Fd.AsString + ' ' + IntToStr(C.State);\n"
                    "  F.Free;\n"
                    "end;\n"
                    "begin end."),
      "");
  // Fd is taken before the form opens: "NAME", and C.State 1 for Анна's True. BtnClick(nbPrior)
  // returns to record 1, so the script then reads Vera and state 0.
  EXPECT_EQ(CallRoutine("Bind", {orvcls::ObjToVar(&source)}).ToString(), "NAME 1 Vera 0");
  EXPECT_EQ(seen, (QStringList{"Анна 2 1", "Борис 0 2"}));
  // Reading the table directly shows that the post reached the dataset, not only the controls.
  table.First();
  EXPECT_EQ(table.FieldByName("NAME")->AsString() + table.FieldByName("OK")->AsString(),
            "VeraFalse");
}

}  // namespace
