#pragma once
// The login layer of the main window: user, password and the OK and Cancel buttons. The
// main window's class (TMainForm) holds the login itself.
#include "base_form.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"

class TPassForm : public TBaseForm {
  ORV_CLASS(TPassForm, TBaseForm)
  explicit TPassForm(TComponent* owner) : TBaseForm(owner) {}

  virtual void OKBtnClick(TObject*) {}
  virtual void CancelBtnClick(TObject*) { Close(); }
  void FormClose(TObject*, TCloseAction&) {}
  void Shape1ChangeBounds(TObject*) {}

  TPanel* PassPanel = nullptr;
  TComboBox* UserNameComboBox = nullptr;
  TEdit* PasswordEdit = nullptr;
  TCheckBox* ChangePassword = nullptr;
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;
  // Refused logins of this window; never reset.
  int FailedAttempts = 0;
};
