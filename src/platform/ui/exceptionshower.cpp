// Exceptions that reach the application and their default shower, apart from the event
// loop: the core and the script library hand exceptions here also in programs that never open
// a window, and so never load Qt Widgets.
#include "exceptionshower.h"

#include "dialogservice.h"
#include "uientry.h"

#include <exception>

TApplication* Application = nullptr;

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

void HandleEntryException(TObject* sender) {
  if (Application != nullptr) {
    Application->HandleException(sender);
    return;
  }
  try {
    throw;
  } catch (const std::exception& e) {
    qWarning("Unhandled exception: %s", e.what());
  } catch (...) {
    qWarning("Unhandled exception");
  }
}
