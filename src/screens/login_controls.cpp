/*
 * Publishes the login form's controls and handlers under their stored names, so a loaded form
 * description can bind its components and events to these members by name.
 */
#include "login_controls.h"

ORV_DESCRIBE(TPassForm) {
  c.Field("PassPanel", &TPassForm::PassPanel);
  c.Field("UserNameComboBox", &TPassForm::UserNameComboBox);
  c.Field("PasswordEdit", &TPassForm::PasswordEdit);
  c.Field("ChangePassword", &TPassForm::ChangePassword);
  c.Field("OKBtn", &TPassForm::OKBtn);
  c.Field("CancelBtn", &TPassForm::CancelBtn);
  c.Method("OKBtnClick", &TPassForm::OKBtnClick);
  c.Method("CancelBtnClick", &TPassForm::CancelBtnClick);
  c.Method("FormClose", &TPassForm::FormClose);
  c.Method("Shape1ChangeBounds", &TPassForm::Shape1ChangeBounds);
}
