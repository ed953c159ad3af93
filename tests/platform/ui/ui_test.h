/*
 * The probe's handler methods append one line per event to Log, for tests to compare against an
 * expected list. SetUp routes dialogs through headless_ for the test's length. TearDown drops any
 * modal driver, frees every form on the Screen and then delivers what messages remain.
 */
#pragma once
// Shared pieces of the component-layer tests: a probe whose published methods record the
// events they receive, and a fixture that leaves no form, driver or message behind.
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

class TProbe : public TComponent {
  ORV_CLASS(TProbe, TComponent)
  explicit TProbe(TComponent* owner = nullptr) : TComponent(owner) {}

  QStringList Log;
  // Runs after Notify has logged, so a test can act inside the event.
  std::function<void(TObject*)> OnNotifyDo;
  // CloseAction and CanClose are the answers that Close and CloseQuery hand back; by default the
  // form hides and may close.
  TCloseAction CloseAction = caHide;
  bool CanClose = true;

  void Notify(TObject* sender) {
    Log << QStringLiteral("notify %1").arg(NameOf(sender));
    if (OnNotifyDo) OnNotifyDo(sender);
  }
  void Enter(TObject* sender) { Log << QStringLiteral("enter %1").arg(NameOf(sender)); }
  void Exit(TObject* sender) { Log << QStringLiteral("exit %1").arg(NameOf(sender)); }
  void Close(TObject* sender, TCloseAction& action) {
    auto* form = dynamic_cast<TCustomForm*>(sender);
    Log << QStringLiteral("close mr=%1").arg(form != nullptr ? form->ModalResult() : -1);
    action = CloseAction;
  }
  void CloseQuery(TObject*, bool& canClose) {
    Log << QStringLiteral("closequery");
    canClose = CanClose;
  }
  void Key(TObject* sender, quint16& key, TShiftState) {
    Log << QStringLiteral("key %1 %2").arg(NameOf(sender)).arg(key);
  }
  void Char(TObject* sender, QChar& key) {
    Log << QStringLiteral("char %1 %2").arg(NameOf(sender)).arg(key.unicode());
  }
  static QString NameOf(TObject* o) {
    auto* c = dynamic_cast<TComponent*>(o);
    return c != nullptr ? c->Name() : QStringLiteral("?");
  }
};

void RegisterTestClasses();

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { dialogs_ = std::make_unique<TDialogServiceScope>(&headless_); }
  void TearDown() override {
    Application->SetModalDriver(nullptr);
    // Counting down keeps the loop correct if Free takes a form out of Screen's list.
    for (int i = Screen()->FormCount() - 1; i >= 0; --i) Screen()->Forms(i)->Free();
    DeliverPendingMessages();
  }
  // A bare form (no resources) with a name.
  TForm* NewForm(const QString& name) {
    // Passing no owner leaves freeing the form to TearDown.
    auto* f = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
    f->SetName(name);
    return f;
  }
  THeadlessDialogs headless_;
  // Declared after headless_, so this scope is destroyed before the dialogs it points to.
  std::unique_ptr<TDialogServiceScope> dialogs_;
};
