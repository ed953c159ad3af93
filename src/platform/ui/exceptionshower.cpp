// The application object apart from the event loop: the core and the script library hand
// exceptions here also in programs that never open a window, and so never load Qt Widgets.
// Its class lives here too (descriptor, SetHint, constructor, destructor, Terminate): the
// destructor brings the vtable and type information, which UBSan's type checks name at every
// call through an application pointer; from application.cpp they would pull the event loop
// and Qt Widgets into those programs.
#include "exceptionshower.h"

#include "dialogservice.h"
#include "platform/rtl/safeentry.h"

#include <QtCore/QCoreApplication>

#include <exception>

TApplication* Application = nullptr;

ORV_DESCRIBE(TApplication) {
  c.Prop("HelpFile", &TApplication::HelpFile, &TApplication::SetHelpFile);
  c.Prop("Hint", &TApplication::Hint, &TApplication::SetHint);
  c.Prop("ShowHint", &TApplication::ShowHint, &TApplication::SetShowHint);
  c.Prop("Title", &TApplication::Title, &TApplication::SetTitle);
  c.Prop("OnException", &TApplication::OnException);
  c.Prop("OnHint", &TApplication::OnHint);
  c.Prop("OnIdle", &TApplication::OnIdle);
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  if (Application != nullptr) return;
  Application = this;
  // Exceptions that reach the event loop, or a clean-up while the stack unwinds, are the
  // application's to show.
  SetEntryExceptionHandler([](TObject* sender) {
    if (Application != nullptr) Application->HandleException(sender);
  });
}

TApplication::~TApplication() {
  if (Application != this) return;
  Application = nullptr;
  SetEntryExceptionHandler(nullptr);
}

void TApplication::SetHint(const QString& v) {
  if (v == hint_) return;
  hint_ = v;
  OnHint(this);
}

void TApplication::Terminate() {
  terminated_ = true;
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::None));
}

namespace {
TApplication::TExceptionShower& Shower() {
  static TApplication::TExceptionShower shower;
  return shower;
}
}  // namespace

void TApplication::SetDefaultExceptionShower(TExceptionShower shower) {
  Shower() = std::move(shower);
}

const TApplication::TExceptionShower& DefaultExceptionShower() { return Shower(); }

void TApplication::HandleException(TObject* sender) {
  if (!std::current_exception()) return;  // called outside a handler: nothing to handle
  std::unique_ptr<Exception> e;
  try {
    throw;
  } catch (const EAbort&) {
    return;
  } catch (const Exception& ex) {
    e = ex.Clone();
  } catch (const std::exception& ex) {
    e = std::make_unique<Exception>(QString::fromUtf8(ex.what()));
  } catch (...) {
    e = std::make_unique<Exception>(QStringLiteral("Unknown exception"));
  }
  try {
    if (OnException.Assigned())
      OnException(sender, e.get());
    else
      ShowException(e.get());
  } catch (...) {
    // A failing handler must not take the event loop down with it.
  }
}

void TApplication::ShowException(Exception* e) {
  if (e == nullptr) return;
  if (const TExceptionShower& shower = DefaultExceptionShower()) {
    shower(*e);
    return;
  }
  QString message = e->Message();
  if (!message.isEmpty() && !message.endsWith(QLatin1Char('.'))) message += QLatin1Char('.');
  DialogService().MessageBox(message, title_, mbOKOnly | mbIconError);
}
