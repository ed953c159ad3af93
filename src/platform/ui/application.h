#pragma once
// The application object: the event loop, idle passes, exceptions that reach the loop, help,
// and the modal driver that tests use.
#include "controls.h"

#include <functional>

ORV_EVENT(TExceptionEvent, void(TObject*, Exception*), "procedure(Sender: TObject; E: Exception)")
ORV_EVENT(THelpEvent, bool(quint16, qint64, bool&),
          "function(Command: Word; Data: Longint; var CallHelp: Boolean): Boolean")
ORV_EVENT(TIdleEvent, void(TObject*, bool&), "procedure(Sender: TObject; var Done: Boolean)")

class TApplication : public TComponent {
  ORV_CLASS(TApplication, TComponent)
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Makes a form of the class (reading its resources); the first becomes MainForm.
  TCustomForm* CreateForm(TClass cls);
  template <class T>
  T* CreateForm() {
    return static_cast<T*>(CreateForm(T::StaticClass()));
  }
  TCustomForm* MainForm() const;
  void SetMainForm(TCustomForm* form);
  // Shows the main form and runs the loop until Terminate (or the main form closes).
  void Run();
  virtual void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the waiting events, re-entrantly; then one idle pass when nothing waits.
  void ProcessMessages();
  // Waits for one event and handles it (then idle when nothing more waits).
  void HandleMessage();
  // The idle pass: UpdateActions of every visible form, then OnIdle.
  void Idle();

  // The exception being caught goes to OnException, else to the default shower; EAbort is
  // silent. Call only inside a catch block.
  void HandleException(TObject* sender);
  // The exception given shown the same way.
  void ShowException(Exception* e);
  using TExceptionShower = std::function<void(const Exception& e)>;
  // Replaces the default shower (the core installs its logged message box).
  static void SetDefaultExceptionShower(TExceptionShower shower);

  // A message box through the dialog service.
  int MessageBox(const QString& text, const QString& caption, int flags);

  // Help: the configured opener shows HelpFile; answers whether it was asked.
  bool HelpCommand(quint16 command, qint64 data);
  bool HelpContext(int context);
  bool HelpKeyword(const QString& keyword);
  const QString& HelpFile() const { return helpFile_; }
  void SetHelpFile(const QString& v) { helpFile_ = v; }
  // The program used to open help files (default xdg-open); empty: help does nothing.
  static void SetHelpOpener(const QString& program);

  const QString& Title() const { return title_; }
  void SetTitle(const QString& v) { title_ = v; }
  const QString& Hint() const { return hint_; }
  void SetHint(const QString& v);
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor v) { hintColor_ = v; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int v) { hintPause_ = v; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int v) { hintShortPause_ = v; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int v) { hintHidePause_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool v) { showMainForm_ = v; }
  bool UpdateFormatSettings() const { return updateFormatSettings_; }
  void SetUpdateFormatSettings(bool v) { updateFormatSettings_ = v; }
  bool Active() const;
  QString ExeName() const;
  void BringToFront();
  void Initialize() {}

  // ---- The modal driver: called once in each modal loop after the form shows. Tests press
  // buttons there; a loop the driver leaves open ends with EInvalidOperation after
  // ModalTimeoutMs.
  using TModalDriver = std::function<void(TCustomForm* form)>;
  void SetModalDriver(TModalDriver driver) { modalDriver_ = std::move(driver); }
  const TModalDriver& ModalDriver() const { return modalDriver_; }
  int ModalTimeoutMs = 5000;
  int ModalLevel() const { return modalLevel_; }

  TExceptionEvent OnException;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnHint;
  TIdleEvent OnIdle;
  THelpEvent OnHelp;

 private:
  friend class TCustomForm;
  qint64 mainForm_ = 0;
  bool terminated_ = false;
  bool running_ = false;
  bool inIdle_ = false;
  int modalLevel_ = 0;
  QString title_;
  QString hint_;
  QString helpFile_;
  TColor hintColor_ = clInfoBk;
  int hintPause_ = 500;
  int hintShortPause_ = 50;
  int hintHidePause_ = 2500;
  bool showHint_ = true;
  bool showMainForm_ = true;
  bool updateFormatSettings_ = true;
  TModalDriver modalDriver_;
  void* loop_ = nullptr;
};

// The application object (nullptr until one is made); made by the program or a test.
extern TApplication* Application;
