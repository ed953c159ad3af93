/*
 * Runs the application's loop: Run shows the main form and calls HandleMessage until terminated,
 * and each HandleMessage waits for events and then runs an idle pass. The main form is kept as an
 * object handle, not a pointer, so MainForm answers nullptr once that form is destroyed. Help goes
 * to OnHelp first and only then to the external opener program.
 */
#include "application.h"

#include "dialogservice.h"
#include "exceptionshower.h"
#include "forms.h"
#include "uientry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>


namespace {
// One process-wide program name that SetHelpOpener replaces; an empty name turns help off.
QString& HelpOpener() {
  static QString opener = QStringLiteral("xdg-open");
  return opener;
}
}  // namespace

TCustomForm* TApplication::CreateForm(TClass cls) {
  if (cls == nullptr || !cls->InheritsFrom(TCustomForm::StaticClass()))
    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  auto* form = static_cast<TCustomForm*>(CreateComponentOfClass(cls, this));
  // The first form made becomes main, as does any form made after the earlier main form has been
  // destroyed.
  if (mainForm_ == 0 || !TObject::IsLiveHandle(mainForm_)) mainForm_ = form->ObjectHandle();
  return form;
}

TCustomForm* TApplication::MainForm() const {
  return dynamic_cast<TCustomForm*>(TObject::FromHandle(mainForm_));
}

void TApplication::SetMainForm(TCustomForm* form) {
  mainForm_ = form != nullptr ? form->ObjectHandle() : 0;
}

// Terminate ends the loop by setting terminated_, which is checked after each handled message.
void TApplication::Run() {
  running_ = true;
  terminated_ = false;
  if (TCustomForm* main = MainForm(); main != nullptr && showMainForm_) main->Show();
  while (!terminated_) HandleMessage();
  running_ = false;
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleMessage() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  Idle();
}

// inIdle_ stops a second pass from starting while action updates or OnIdle are still processing
// messages; the form list is copied so forms made or freed during the pass do not disturb the
// loop.
void TApplication::Idle() {
  if (inIdle_) return;
  inIdle_ = true;
  for (TCustomForm* f : std::vector<TCustomForm*>(Screen()->forms_)) {
    const qint64 h = f->ObjectHandle();
    if (!TObject::IsLiveHandle(h) || !f->Visible() || !f->Enabled()) continue;
    SafeEntry(f, [f] { f->UpdateActions(); });
  }
  bool done = true;
  SafeEntry(this, [&] { OnIdle(this, done); });
  inIdle_ = false;
}

int TApplication::MessageBox(const QString& text, const QString& caption, int flags) {
  return DialogService().MessageBox(text, caption.isEmpty() ? title_ : caption, flags);
}

// A handler that clears CallHelp takes over and its result is returned; otherwise the opener
// starts detached on HelpFile, and false comes back when either the file or the opener is empty.
bool TApplication::HelpCommand(quint16 command, qint64 data) {
  bool callHelp = true;
  bool result = false;
  if (OnHelp.Assigned()) result = OnHelp(command, data, callHelp);
  if (!callHelp) return result;
  if (helpFile_.isEmpty() || HelpOpener().isEmpty()) return false;
  return QProcess::startDetached(HelpOpener(), {helpFile_});
}

bool TApplication::HelpContext(int context) { return HelpCommand(1, context); }
bool TApplication::HelpKeyword(const QString&) { return HelpCommand(0x101, 0); }
void TApplication::SetHelpOpener(const QString& program) { HelpOpener() = program; }

bool TApplication::Active() const {
  return QApplication::activeWindow() != nullptr || Screen()->ActiveForm() != nullptr;
}

// Empty before any QCoreApplication exists.
QString TApplication::ExeName() const {
  return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationFilePath()
                                                 : QString();
}

void TApplication::BringToFront() {
  if (TCustomForm* f = Screen()->ActiveForm()) {
    if (QWidget* w = f->WidgetIfMade()) {
      w->raise();
      w->activateWindow();
    }
  }
}

