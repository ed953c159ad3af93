#pragma once
// The screen object: the forms and data modules that live, the active form and control, the
// cursor and the display's size.
#include "controls.h"

#include <memory>
#include <vector>

class TDataModule;
class TStrings;

class TScreen : public TComponent {
  ORV_CLASS(TScreen, TComponent)
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  int FormCount() const { return int(forms_.size()); }
  TCustomForm* Forms(int index) const;
  int DataModuleCount() const { return int(dataModules_.size()); }
  TDataModule* DataModules(int index) const;
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  int Cursor() const { return cursor_; }
  void SetCursor(int v);
  int PixelsPerInch() const { return 96; }
  int Width() const;
  int Height() const;
  // The part of the screen windows may take (without the desktop's panels).
  TRect WorkAreaRect() const;
  TStrings* Fonts();

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

 private:
  friend class TCustomForm;
  friend class TDataModule;
  friend class TApplication;
  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);
  void SetActiveForm(TCustomForm* f);
  void SetActiveControl(TWinControl* c);
  std::vector<TCustomForm*> forms_;
  std::vector<TDataModule*> dataModules_;
  qint64 activeForm_ = 0;
  qint64 activeControl_ = 0;
  int cursor_ = crDefault;
  std::unique_ptr<TStrings> fonts_;
};

// The screen object (made on first use).
TScreen* Screen();

// From now on a list that reads more of its rows, or a statement the server keeps for a while
// (a long list ordered anew), shows the busy cursor until the program is idle again (a Ctrl+End
// or a thumb dropped far down a long list reads for seconds). While a statement waits for the
// server the windows keep painting; the user's input waits for the statement.
void ShowBusyCursorWhileRowsAreRead();
