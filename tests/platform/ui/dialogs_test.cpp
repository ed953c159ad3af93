// Message dialogs, queries and the common dialogs: as forms, through the headless service and
// through the Qt service answered by the modal and dialog drivers.
#include "ui_test.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/qtdialogs.h"

#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {

// Fixture over UiTest, whose headless_ dialog service records each request and answers it, by
// default or through a responder that a test sets.
class DialogsTest : public UiTest {
 protected:
  void TearDown() override {
    // Clears any dialog driver a test installed before the base teardown runs, so a lambda that
    // captures a test's locals, as the title-width test's does, cannot answer a later test's Qt
    // dialogs.
    SetDialogDriver(nullptr);
    UiTest::TearDown();
  }
  // Walks the form's controls in list order, skips anything that is not a TButton, and encodes
  // each button as Name:Caption:ModalResult, with "d" added when it is default and "c" when it is
  // cancel; a default Yes button with result 6 gives "Yes:Да:6d".
  static QStringList ButtonNames(TForm* f) {
    QStringList names;
    for (TControl* c : f->ControlList())
      if (auto* b = dynamic_cast<TButton*>(c))
        names << QStringLiteral("%1:%2:%3%4%5")
                     .arg(b->Name(), b->Caption())
                     .arg(b->ModalResult())
                     .arg(b->Default() ? "d" : "", b->Cancel() ? "c" : "");
    return names;
  }
};

TEST_F(DialogsTest, MessageDialogFormsHaveTheirButtonsCaptionsAndKeys) {
  struct Row {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    const char* caption;
    QStringList expected;
  };
  // The mtCustom row expects its caption to be this application title, "ORV", where the other
  // types get a caption of their own.
  Application->SetTitle("ORV");
  // An empty button set still yields one OK that is both default and cancel ("1dc"). Help carries
  // modal result 0, and in the Abort/Retry/Ignore row Retry is the default while Abort is the
  // cancel.
  const Row rows[] = {
      {mtConfirmation, {mbYes, mbNo}, "Подтверждение", {"Yes:Да:6d", "No:Нет:7c"}},
      {mtWarning, {}, "Предупреждение", {"OK:OK:1dc"}},
      {mtError,
       {mbOK, mbCancel, mbHelp},
       "Ошибка",
       {"OK:OK:1d", "Cancel:Отмена:2c", "Help:Справка:0"}},
      {mtInformation,
       {mbAbort, mbRetry, mbIgnore},
       "Информация",
       {"Abort:Прервать:3c", "Retry:Повторить:4d", "Ignore:Пропустить:5"}},
      {mtCustom, {mbYes, mbAll}, "ORV", {"Yes:Да:6dc", "All:Все:8"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caption);
    // The form comes back hidden and owned by the caller, which frees it at the end of each row.
    TForm* f = CreateMessageDialog("Текст\nвторая строка", r.type, r.buttons);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(f->Caption(), r.caption);
    EXPECT_EQ(ButtonNames(f), r.expected);
    EXPECT_EQ(static_cast<TLabel*>(f->FindComponent("Message"))->Caption(), "Текст\nвторая строка");
    // Every type except mtCustom is expected to carry an Image component.
    EXPECT_EQ(f->FindComponent("Image") != nullptr, r.type != mtCustom);
    f->Free();
  }
}

TEST_F(DialogsTest, MessageDlgGoesThroughTheServiceWithItsPosition) {
  // No responder is set yet, so mrYes here is the headless service's own answer.
  EXPECT_EQ(MessageDlg("Сохранить?", mtConfirmation, {mbYes, mbNo, mbCancel}, 7), mrYes);
  headless_.SetResponder([](const TDialogRequest&) { return TDialogAnswer{mrNo, {}, {}, {}}; });
  EXPECT_EQ(MessageDlgPos("Сохранить?", mtWarning, {mbYes, mbNo}, 0, 10, 20), mrNo);
  ShowMessage("Готово");
  // One request per call, in call order: MessageDlg, MessageDlgPos, then ShowMessage.
  ASSERT_EQ(headless_.Requests.size(), 3u);
  EXPECT_EQ(headless_.Requests[0].Kind, TDialogKind::MessageDialog);
  EXPECT_EQ(headless_.Requests[0].HelpContext, 7);
  EXPECT_EQ(headless_.Requests[1].X, 10);
  EXPECT_EQ(headless_.Requests[1].Y, 20);
  // ShowMessage is recorded as an mtCustom dialog whose Flags hold only the OK button's Ord.
  EXPECT_EQ(headless_.Requests[2].Flags, int(TMsgDlgButtons{mbOK}.Ord()));
  EXPECT_EQ(headless_.Requests[2].Type, mtCustom);
}

TEST_F(DialogsTest, TheQtServiceShowsMessageAndQueryFormsModally) {
  TQtDialogs qt;
  TDialogServiceScope scope(&qt);
  // The modal driver stands in for the user. It tells the message form apart from the query form
  // by the name "MessageDialog", then clicks a button, typing into the query's Value edit first.
  Application->SetModalDriver([](TCustomForm* f) {
    if (f->Name() == "MessageDialog") {
      static_cast<TButton*>(f->FindComponent("No"))->Click();
    } else {
      static_cast<TEdit*>(f->FindComponent("Value"))->SetText("новый");
      static_cast<TButton*>(f->FindComponent("OK"))->Click();
    }
  });
  EXPECT_EQ(MessageDlg("Удалить?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  QString value = "старый";
  EXPECT_TRUE(InputQuery("Имя", "Введите имя", value));
  EXPECT_EQ(value, "новый");
  Application->SetModalDriver([](TCustomForm* f) {
    static_cast<TEdit*>(f->FindComponent("Value"))->SetText("другой");
    static_cast<TButton*>(f->FindComponent("Cancel"))->Click();
  });
  // Cancel leaves value as it was, even though the edit's text was changed before the click.
  EXPECT_FALSE(InputQuery("Имя", "Введите имя", value));
  EXPECT_EQ(value, "новый");
  // Under the same cancelling driver, InputBox returns its default text.
  EXPECT_EQ(InputBox("Имя", "Введите имя", "по умолчанию"), "по умолчанию");
}

TEST_F(DialogsTest, InputQueryHeadlessBothWays) {
  QString value = "было";
  // Accepts only while the request's Value is "было". The second call sends "стало" and gets
  // idCancel, so it returns false and leaves value untouched.
  headless_.SetResponder([](const TDialogRequest& r) {
    TDialogAnswer a{idCancel, {}, {}, {}};
    if (r.Value == "было") a.Text = "стало", a.Button = idOK;
    return a;
  });
  EXPECT_TRUE(InputQuery("Заголовок", "Вопрос", value));
  EXPECT_EQ(value, "стало");
  EXPECT_FALSE(InputQuery("Заголовок", "Вопрос", value));
  EXPECT_EQ(value, "стало");
  EXPECT_EQ(headless_.Requests[0].Caption, "Заголовок");
  EXPECT_EQ(headless_.Requests[0].Text, "Вопрос");
}

TEST_F(DialogsTest, FileDialogsSetTheirNamesOnlyWhenConfirmed) {
  TSaveDialog save(nullptr);
  save.SetFilter("Отчёты|*.htm;*.html|Все|*.*");
  save.SetDefaultExt("htm");
  save.SetFileName("old.htm");
  // No responder is set yet: Execute is expected to return false and keep the earlier FileName.
  EXPECT_FALSE(save.Execute());
  EXPECT_EQ(save.FileName(), "old.htm");
  headless_.SetResponder([](const TDialogRequest& r) {
    TDialogAnswer a{idOK, {"/tmp/report"}, {}, {}};
    a.FilterIndex = r.Kind == TDialogKind::SaveFile ? 2 : 1;
    return a;
  });
  EXPECT_TRUE(save.Execute());
  // The answered name has no extension, so DefaultExt "htm" is appended to it.
  EXPECT_EQ(save.FileName(), "/tmp/report.htm");
  EXPECT_EQ(save.FilterIndex(), 2);
  EXPECT_EQ(headless_.Requests.back().Kind, TDialogKind::SaveFile);
  EXPECT_EQ(headless_.Requests.back().Text, "Отчёты|*.htm;*.html|Все|*.*");
  TOpenDialog open(nullptr);
  open.SetOptions({ofAllowMultiSelect});
  headless_.SetResponder([](const TDialogRequest&) {
    return TDialogAnswer{idOK, {"/a.txt", "/b.txt"}, {}, {}};
  });
  EXPECT_TRUE(open.Execute());
  EXPECT_EQ(open.Files()->Count(), 2);
  EXPECT_EQ(open.FileName(), "/a.txt");
  // The request's Flags carry OpenOptionBits of the dialog's options, and FileName is the first of
  // the returned Files.
  EXPECT_EQ(headless_.Requests.back().Flags, OpenOptionBits({ofAllowMultiSelect}));
}

TEST_F(DialogsTest, ColourAndFontDialogs) {
  TColorDialog colour(nullptr);
  colour.SetColor(clRed);
  EXPECT_FALSE(colour.Execute());
  EXPECT_EQ(colour.Color(), clRed);
  headless_.SetResponder([](const TDialogRequest&) {
    TDialogAnswer a{idOK, {}, {}, {}};
    a.Color = clBlue;
    a.FontName = "Arial";
    a.FontSize = 12;
    return a;
  });
  EXPECT_TRUE(colour.Execute());
  EXPECT_EQ(colour.Color(), clBlue);
  TFontDialog font(nullptr);
  // The font dialog reads FontName and FontSize from the same responder answer the colour dialog
  // used.
  EXPECT_TRUE(font.Execute());
  EXPECT_EQ(font.Font()->Name(), "Arial");
  EXPECT_EQ(font.Font()->Size(), 12);
  // The Qt colour dialog, answered by the dialog driver.
  TQtDialogs qt;
  TDialogServiceScope scope(&qt);
  SetDialogDriver([](QDialog* d) {
    auto* c = qobject_cast<QColorDialog*>(d);
    ASSERT_NE(c, nullptr);
    c->setCurrentColor(QColor(0, 128, 0));
    c->accept();
  });
  EXPECT_TRUE(colour.Execute());
  // The Qt colour dialog's QColor(0, 128, 0) is expected to map back to clGreen.
  EXPECT_EQ(colour.Color(), clGreen);
}

TEST_F(DialogsTest, AQtMessageBoxIsWideEnoughForItsTitle) {
  TQtDialogs qt;
  const QString title = QStringLiteral("Предупреждение пользователю");
  int width = 0, room = 0;
  SetDialogDriver([&](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    ASSERT_NE(box, nullptr);
    // Lets pending events run before the box's width is read.
    QCoreApplication::processEvents();
    width = box->width();
    room = MessageTitleWidth(box->font(), box->windowTitle());
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QStringLiteral("Нет")) b->click();
  });
  EXPECT_EQ(qt.MessageBox(QStringLiteral("Да?"), title, mbYesNo | mbIconQuestion), idNo);
  QFont bold = QApplication::font();
  bold.setBold(true);
  // The room MessageTitleWidth reports must exceed the title's advance in the bold application
  // font, and the box must be at least that wide.
  EXPECT_GT(room, QFontMetrics(bold).horizontalAdvance(title));
  EXPECT_GE(width, room) << "a short question under a long title";
}

TEST_F(DialogsTest, FindDialogIsNonModalWithAHandleOnlyWhileShown) {
  TFindDialog find(nullptr);
  TProbe probe;
  find.OnFind.Bind<&TProbe::Notify>(&probe);
  find.SetFindText("иск");
  EXPECT_EQ(find.Handle(), 0u);
  // Execute returns true at once without a modal answer. A nonzero Handle shows the form is open,
  // and it returns to 0 after CloseDialog.
  EXPECT_TRUE(find.Execute());
  EXPECT_NE(find.Handle(), 0u);
  auto* edit = static_cast<TEdit*>(find.DialogForm()->FindComponent("FindText"));
  EXPECT_EQ(edit->Text(), "иск");
  edit->SetText("искомое");
  static_cast<TButton*>(find.DialogForm()->FindComponent("FindNext"))->Click();
  // Clicking FindNext copies the edit's text into FindText and fires OnFind exactly once.
  EXPECT_EQ(find.FindText(), "искомое");
  EXPECT_EQ(probe.Log, QStringList({"notify "}));
  find.CloseDialog();
  EXPECT_EQ(find.Handle(), 0u);
}

}  // namespace
