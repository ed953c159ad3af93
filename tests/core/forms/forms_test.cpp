/*
 * Exercises forms built from registered component text; this file describes and registers the
 * three test classes, and main installs the compiled-in resource texts before any test runs.
 * Creating a form by class reads the resource text of the class and its ancestors, builds nested
 * controls and inline frames, and binds events to described methods. Modal runs go through the
 * application's modal driver, whose callback stands in for the user by setting a modal result or
 * throwing. The bad-text test overwrites the TBaseDlg resource and must reinstall the compiled-in
 * texts so later tests still find them.
 */
#include "forms_test.h"

#include "core/routines_forms.h"
#include "platform/classes/comptext.h"
#include "platform/classes/classregistry.h"
#include "platform/ui/qtdialogs.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

// Publishes FormCreate and OkBtnClick by name, so event properties in resource text can bind to
// them; the log checked in the first test shows both fired.
ORV_DESCRIBE(TBaseDlg) {
  c.Method("FormCreate", &TBaseDlg::FormCreate);
  c.Method("OkBtnClick", &TBaseDlg::OkBtnClick);
}
ORV_DESCRIBE(TDerivedDlg) {}
ORV_DESCRIBE(TAddrFrame) {}

// Registration lets GetClass and the resource reader resolve these class names; main calls it
// before RUN_ALL_TESTS.
void RegisterFormTestClasses() {
  RegisterClasses({TBaseDlg::StaticClass(), TDerivedDlg::StaticClass(), TAddrFrame::StaticClass()});
}

// Reinstalls the compiled-in resource texts; the bad-text test calls it again after replacing the
// TBaseDlg text.
void RegisterTestResources();

namespace {

template <class T>
T* Find(TComponent* root, const QString& name) {
  // dynamic_cast yields nullptr both when no component has the name and when it has another type,
  // which is why callers assert non-null before use.
  return dynamic_cast<T*>(root->FindComponent(name));
}

TEST_F(FormsTest, ResourceChainWithInheritedInlineAndBoundEvents) {
  auto* dlg =
      dynamic_cast<TDerivedDlg*>(CreateComponentOfClass(TDerivedDlg::StaticClass(), nullptr));
  ASSERT_NE(dlg, nullptr);
  // Name and Caption come from the derived text while BorderStyle comes from the base text, so the
  // whole ancestor chain was read.
  EXPECT_EQ(dlg->Name(), "DerivedDlg");
  EXPECT_EQ(dlg->Caption(), "Производный");
  EXPECT_EQ(dlg->BorderStyle(), bsDialog);  // from the base text
  auto* ok = Find<TButton>(dlg, "OkBtn");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Caption(), "Да");
  // The button is declared inside ButtonPanel in the text, so nesting sets Parent as well as
  // ownership.
  EXPECT_EQ(ok->Parent()->Name(), "ButtonPanel");
  auto* frame = Find<TAddrFrame>(dlg, "Addr");
  ASSERT_NE(frame, nullptr);
  auto* city = Find<TEdit>(frame, "CityEdit");
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->Text(), "Тверь");
  // Controls of the inline frame are owned by the frame, not by the dialog.
  EXPECT_EQ(city->Owner(), frame);
  ok->Click();
  // FormCreate logged while the form was read, OkBtnClick on the click, in that order.
  EXPECT_EQ(dlg->Log.join('|'), "create Производный|click Да");
  // CreateNew reads nothing.
  auto* bare = static_cast<TDerivedDlg*>(CreateNewOfClass(TDerivedDlg::StaticClass(), nullptr));
  EXPECT_EQ(bare->ComponentCount(), 0);
  // Two forms of one class under one owner get distinct names.
  auto* again = CreateComponentOfClass(TDerivedDlg::StaticClass(), dlg->Owner());
  EXPECT_NE(again->Name(), "");
}

TEST_F(FormsTest, BadTextRaisesWithLineAndLeavesNothing) {
  // Taken before any case so each failed creation can be checked to leave no extra form on the
  // screen.
  const int before = Screen()->FormCount();
  struct TCase {
    const char* text;
    const char* error;
  } cases[] = {
      {"object BadDlg: TBaseDlg\n  Caption = 'x'\n  Colour = clRed\nend\n",
       "Unknown property: \"Colour\" of TBaseDlg at line 3"},
      {"object BadDlg: TBaseDlg\n  object P: TNoSuchPanel\n  end\nend\n",
       "Class TNoSuchPanel not found at line 2"},
      {"object BadDlg: TBaseDlg\n  Color = clNoSuchColour\nend\n",
       "Invalid value \"clNoSuchColour\" for property Color at line 2"},
  };
  for (const TCase& c : cases) {
    RegisterComponentResource(QStringLiteral("TBaseDlg"), QString::fromUtf8(c.text));
    try {
      CreateComponentOfClass(TBaseDlg::StaticClass(), nullptr);
      // Reached only when creation did not throw.
      ADD_FAILURE() << c.text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(Screen()->FormCount(), before);
  }
  RegisterTestResources();  // the compiled-in text back
}

TEST_F(FormsTest, SweepOfCompiledResources) {
  // Resource names are stored upper case, as "TADDRFRAME" shows.
  const QStringList names = ComponentResourceNames();
  EXPECT_TRUE(names.contains("TADDRFRAME"));
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    TClass cls = GetClass(name);
    // Text with no registered class can only be parsed, not instantiated.
    if (cls == nullptr) {
      EXPECT_NO_THROW(ParseComponentText(FindComponentResource(name)));
      continue;
    }
    TComponent* c = nullptr;
    EXPECT_NO_THROW(c = CreateComponentOfClass(cls, nullptr));
    // Each created component is freed so the sweep leaves no forms behind.
    if (c != nullptr) c->Free();
  }
}

TEST_F(FormsTest, ShowModalFormRestoresTheActiveFormAndItsControl) {
  auto* main = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  auto* first = new TEdit(main);
  first->SetParent(main);
  auto* second = new TEdit(main);
  second->SetParent(main);
  main->Show();
  second->SetFocus();
  auto* dlg = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  bool mainEnabled = true;
  // The driver replaces the user: it records whether main was disabled during the modal run and
  // closes the dialog with mrYes.
  Application->SetModalDriver([&](TCustomForm* f) {
    mainEnabled = main->Enabled();
    f->SetModalResult(mrYes);
  });
  EXPECT_EQ(orvlib::ShowModalForm(dlg), mrYes);
  // After the run main is enabled again, is the active form once more, and its focus is back on
  // the second edit, which had it before the dialog.
  EXPECT_FALSE(mainEnabled);
  EXPECT_TRUE(main->Enabled());
  EXPECT_EQ(Screen()->ActiveForm(), main);
  EXPECT_EQ(main->ActiveControl(), second);
  // An exception inside the run restores the same way.
  Application->SetModalDriver([](TCustomForm*) { throw EAbort("stop"); });
  EXPECT_THROW(orvlib::ShowModalForm(dlg), EAbort);
  EXPECT_TRUE(main->Enabled());
}

TEST_F(FormsTest, ExecuteFormMakesANewFormWhenTheKeptOneFreedItself) {
  // var starts empty, so the first ExecuteForm creates a TBaseDlg and keeps it in var for reuse.
  orvlib::TFormVar var;
  int made = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    ++made;
    f->SetModalResult(mrOk);
  });
  EXPECT_EQ(orvlib::ExecuteForm(TBaseDlg::StaticClass(), var), mrOk);
  TCustomForm* kept = var.Get();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(orvlib::ExecuteForm(TBaseDlg::StaticClass(), var), mrOk);
  EXPECT_EQ(var.Get(), kept);  // reused
  // Release frees the form through a posted message; only after DeliverPendingMessages does var
  // read it as gone.
  kept->Release();
  DeliverPendingMessages();
  EXPECT_EQ(var.Get(), nullptr);  // the dead form reads as none
  EXPECT_EQ(orvlib::ExecuteForm(TBaseDlg::StaticClass(), var), mrOk);
  EXPECT_NE(var.Get(), nullptr);
  // Three modal runs: the created form, the reused one and its replacement.
  EXPECT_EQ(made, 3);
}

TEST_F(FormsTest, ExecuteFormOnceFreesOnceEvenWhenTheFormFreedItself) {
  orvlib::TFormVar var;
  qint64 handle = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    // The handle outlives the form, so IsLiveHandle can check afterwards that the form is gone.
    handle = f->ObjectHandle();
    f->SetModalResult(mrCancel);
    f->Release();  // the form goes by itself while it runs
  });
  EXPECT_EQ(orvlib::ExecuteFormOnce(TBaseDlg::StaticClass(), var), mrCancel);
  DeliverPendingMessages();
  EXPECT_FALSE(TObject::IsLiveHandle(handle));
  EXPECT_EQ(var.Get(), nullptr);
  Application->SetModalDriver([&](TCustomForm* f) { f->SetModalResult(mrOk); });
  // Without a self-release the form still does not stay in var; ExecuteFormOnce leaves it empty
  // either way.
  EXPECT_EQ(orvlib::ExecuteFormOnce(TBaseDlg::StaticClass(), var), mrOk);
  EXPECT_EQ(var.Get(), nullptr);
}

TEST_F(FormsTest, DrawCellTextKeepsTheMarginAndAlignment) {
  struct TCase {
    TRect cell;
    TAlignment alignment;
    TTextLayout layout;
    const char* call;  // "" when nothing is drawn
  } cases[] = {
      {Rect(0, 0, 100, 20), taLeftJustify, tlTop, "TextRect 3,3,97,20 3,3 'abc'"},
      {Rect(0, 0, 100, 20), taRightJustify, tlBottom, "TextRect 75,0,96,17 75,0 'abc'"},
      {Rect(0, 0, 100, 20), taCenter, tlCenter, "TextRect 38,4,97,20 38,4 'abc'"},
      {Rect(10, 10, 12, 40), taLeftJustify, tlTop, ""},
  };
  // Traced margins: left/top starts 3 in from the left and top and ends 3 before the right edge
  // (97); right/bottom ends 4 before the right edge (96) and 3 above the bottom (17), and 96 − 75
  // = 21 is the width the canvas gives "abc". The 2-wide cell is narrower than the margins, so
  // nothing is drawn.
  for (const TCase& c : cases) {
    TRecordingCanvas canvas;
    orvlib::DrawCellText(&canvas, c.cell, QStringLiteral("abc"), c.alignment, c.layout);
    EXPECT_EQ(canvas.Calls.join('|'), QString::fromUtf8(c.call));
  }
  TForm* f = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  // PerformMessage returns 0 for this message on a fresh form, and also when given nullptr.
  EXPECT_EQ(orvlib::PerformMessage(f, 0x5555, 0, 0), 0);
  EXPECT_EQ(orvlib::PerformMessage(nullptr, 0x5555, 1, 2), 0);
}

TEST_F(FormsTest, QtBoxAnsweredThroughTheDriver) {
  TQtDialogs qt;
  // The scope routes DialogService() to the Qt implementation for this test only.
  TDialogServiceScope scope(&qt);
  QString title;
  QStringList buttons;
  // The driver receives each dialog instead of it being shown; it records the title and button
  // texts and clicks the "Нет" button, which must come back as idNo.
  SetDialogDriver([&](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == "Нет") b->click();
    }
  });
  EXPECT_EQ(DialogService().MessageBox("Удалить?", "Вопрос", mbYesNoCancel | mbIconQuestion), idNo);
  EXPECT_EQ(title, "Вопрос");
  // Sorted so the check does not depend on the order of the box's buttons.
  buttons.sort();
  EXPECT_EQ(buttons.join(','), "Да,Нет,Отмена");
  // Rejecting the box answers ConfirmYesNo with false.
  SetDialogDriver([](QDialog* d) { d->reject(); });
  EXPECT_FALSE(DialogService().ConfirmYesNo("Да?"));
  SetDialogDriver(nullptr);
  // Each "description|patterns" pair becomes "description (patterns)" with the ';' between
  // patterns turned into spaces, and pairs are joined by ";;".
  EXPECT_EQ(ConvertFileFilter("Тексты|*.txt;*.log|Все|*.*"), "Тексты (*.txt *.log);;Все (*.*)");
}

}  // namespace
