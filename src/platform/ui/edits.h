#pragma once
// Edit lines. Each standard control keeps its state (text, items, index, check) itself and
// mirrors it into its Qt widget when there is one; what the user changes in the widget comes
// back into the control and fires the control's events.
#include "controls.h"

#include <QtCore/QPointer>

class QLineEdit;
class QPlainTextEdit;

ORV_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)

class TCustomEdit : public TWinControl {
  ORV_CLASS(TCustomEdit, TWinControl)
  explicit TCustomEdit(TComponent* owner);

  QString GetText() const override;
  void SetText(const QString& v) override;
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  QString PasswordChar() const {
    return passwordChar_.isNull() ? QString() : QString(passwordChar_);
  }
  // An empty text clears the password character.
  void SetPasswordChar(const QString& v);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
  int SelStart() const;
  void SetSelStart(int v);
  int SelLength() const;
  void SetSelLength(int v);
  QString SelText() const;
  void SetSelText(const QString& v);
  void Clear() { SetText(QString()); }
  void ClearSelection() { SetSelText(QString()); }
  void SelectAll();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // The user typed: the text as the widget has it now.
  virtual void UserChanged(const QString& text);

  TNotifyEvent OnChange;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidget() override;
  virtual void Change();
  QString ApplyCase(const QString& text) const;
  bool CanAutoSize(int& width, int& height) override;
  QString text_;
  int selStart_ = 0;
  int selLength_ = 0;

 private:
  QLineEdit* Line() const;
  int maxLength_ = 0;
  bool readOnly_ = false;
  QChar passwordChar_;
  TEditCharCase charCase_ = ecNormal;
  bool autoSelect_ = true;
  TFormBorderStyle borderStyle_ = bsSingle;
  bool modified_ = false;
  bool syncing_ = false;
};

class TEdit : public TCustomEdit {
  ORV_CLASS(TEdit, TCustomEdit)
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// A read-only memo still moves its caret with the keys, as edit lines do.
void SetPlainTextReadOnly(QPlainTextEdit* e, bool on);
