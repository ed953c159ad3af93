/*
 * Headless form services, and the choice of which services the script host reaches. Forms and
 * frames are recognised only by class names along the class chain, and FormStyle is read as a
 * published property, so no widget code is needed. Show and post requests only append to Log, and
 * only when Record is set. Forms() prefers installed services, then the default, then a static
 * headless instance.
 */
#include "script/form_services.h"

#include "platform/classes/typinfo.h"

namespace {
IScriptFormServices* gInstalled = nullptr;
IScriptFormServices* gDefault = nullptr;

QString NameOf(const TComponent* c) { return c != nullptr ? c->Name() : QString(); }
}  // namespace

// Walks from cls up through ClassParent; a null class, or a chain without that name, answers
// false.
bool orvformsvc::ClassChainHas(TClass cls, const QString& name) {
  for (TClass c = cls; c != nullptr; c = c->ClassParent())
    if (c->ClassName().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool THeadlessFormServices::IsForm(const TComponent* component) {
  if (component == nullptr) return false;
  TClass cls = component->ClassType();
  return orvformsvc::ClassChainHas(cls, QStringLiteral("TCustomForm")) ||
         orvformsvc::ClassChainHas(cls, QStringLiteral("TForm"));
}

bool THeadlessFormServices::IsMDIChild(const TComponent* form) {
  const TPropInfo* prop =
      form != nullptr ? GetPropInfo(form, QStringLiteral("FormStyle")) : nullptr;
  if (prop == nullptr) return false;
  return GetPropValue(form, prop)
             .ToString()
             .compare(QLatin1String("fsMDIChild"), Qt::CaseInsensitive) == 0;
}

bool THeadlessFormServices::IsFrameClass(TClass cls) {
  return orvformsvc::ClassChainHas(cls, QStringLiteral("TCustomFrame")) ||
         orvformsvc::ClassChainHas(cls, QStringLiteral("TFrame"));
}

void THeadlessFormServices::Show(TComponent* form) {
  if (Record) Log << QStringLiteral("show ") + NameOf(form);
}

void THeadlessFormServices::ShowMaximized(TComponent* form) {
  if (Record) Log << QStringLiteral("maximized ") + NameOf(form);
}

int THeadlessFormServices::ShowModal(TComponent* form) {
  if (Record) Log << QStringLiteral("modal ") + NameOf(form);
  // A fixed 2 stands for a cancelled modal show, because nothing is displayed.
  return 2;
}

void THeadlessFormServices::PostToMainForm(int message, qint64, qint64) {
  // Only the message number is logged, in upper-case hex, so 22384 logs "post $5770"; wParam and
  // lParam are dropped.
  if (Record) Log << QStringLiteral("post $") + QString::number(message, 16).toUpper();
}

IScriptFormServices& orvformsvc::Forms() {
  static THeadlessFormServices headless;
  if (gInstalled != nullptr) return *gInstalled;
  return gDefault != nullptr ? *gDefault : headless;
}

void orvformsvc::SetForms(IScriptFormServices* services) { gInstalled = services; }

void orvformsvc::SetDefaultForms(IScriptFormServices* services) { gDefault = services; }
