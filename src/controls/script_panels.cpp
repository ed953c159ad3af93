/*
 * Registers the script panel classes and implements their behaviour. TOrvPanelList keeps panel
 * pointers it does not own, and a panel takes itself out of that list when it is destroyed or when
 * its content window goes. TOrvPanel's ScriptID setter loads a plug-in library picked by
 * ChooseLibrary, then puts the script's text into the hosted TOrvxForm. SetActivePanel and
 * Notification work together so activePanel_ never dangles: the panel asks its content window for
 * a removal notice and drops the pointer when that notice arrives.
 */
#include "script_panels.h"

#include "group_boxes.h"
#include "collapsible_splitter.h"
#include "aligned_panel.h"

#include "core/environment_startup.h"
#include "core/root_environment.h"
#include "core/toolbox.h"
#include "platform/classes/classregistry.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringfuncs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>

#include <dlfcn.h>

ORV_DESCRIBE(TOrvxForm) {}

ORV_DESCRIBE(TOrvPanelList) { c.Implements<IOrvPanelList>(); }

void TOrvPanelList::Add(TOrvPanel* panel) {
  // A null panel is ignored. The same panel may be added twice, and Remove then takes out only its
  // first entry.
  if (panel != nullptr) panels_.push_back(panel);
}

void TOrvPanelList::Remove(TOrvPanel* panel) {
  auto it = std::find(panels_.begin(), panels_.end(), panel);
  if (it != panels_.end()) panels_.erase(it);
}

TOrvPanel* TOrvPanelList::Get(int index) {
  // Valid indices run from 0 to Count() - 1; any other index raises EListError naming it, instead
  // of reading past the vector.
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return panels_[size_t(index)];
}

ORV_DESCRIBE(TOrvPanel) {
  c.Prop("ActiveClassID", &TOrvPanel::ActiveClassID, &TOrvPanel::SetActiveClassID);
  c.Prop("ActiveEventIID", &TOrvPanel::ActiveEventIID, &TOrvPanel::SetActiveEventIID);
  // Read-only here and not stored; SetActivePanel is the only way it changes.
  c.Prop("ActivePanel", &TOrvPanel::ActivePanel).Stored(false);
  c.Prop("Gradient", &TOrvPanel::Gradient, &TOrvPanel::SetGradient).Default(0);
  c.Prop("Transparent", &TOrvPanel::Transparent, &TOrvPanel::SetTransparent).Default(0);
  c.Prop("ScriptID", &TOrvPanel::ScriptID, &TOrvPanel::SetScriptID).Stored(false);
}

// Leaving the list here means the owner's list never keeps a pointer to a destroyed panel.
TOrvPanel::~TOrvPanel() { LeavePanelList(); }

void TOrvPanel::LeavePanelList() {
  IInterface* intf = nullptr;
  // Owners are searched upward for IOrvPanelList. Nothing happens when no owner keeps one, or when
  // the interface found is not such a list.
  if (orvsys::FindOwnerIntf(this, IOrvPanelList::IID, intf))
    if (auto* list = dynamic_cast<IOrvPanelList*>(intf)) list->Remove(this);
}

void TOrvPanel::SetActivePanel(TOrvxForm* v) {
  if (v == activePanel_) return;
  // The old window stops notifying this panel and the new one starts, so Notification hears only
  // of the current window's removal.
  if (activePanel_ != nullptr) activePanel_->RemoveFreeNotification(this);
  activePanel_ = v;
  if (v != nullptr) v->FreeNotification(this);
}

namespace orvpanels {

QString ChooseLibrary(const QString& folder, const QString& name) {
  // A name holding a path separator, or equal to "." or "..", gives an empty path, which
  // SetScriptID treats as no library; the result therefore always stays inside folder.
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." ||
      name == u"..")
    return QString();
  QString library = name;
  if (ExtractFileExt(library).compare(QLatin1String(".dll"), Qt::CaseInsensitive) == 0)
    library = ChangeFileExt(library, QStringLiteral(".so"));
  const QString ext = ExtractFileExt(library);
  // For "lib.dll": library becomes "lib.so", ext is ".so" and the mask is "lib*.so".
  const QString mask = library.left(library.size() - ext.size()) + u'*' + ext;
  QString best = library;
  const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  for (const QString& file : files)
    if (MatchesMask(file, mask) && AnsiCompareText(file, best) > 0) best = file;
  return IncludeTrailingPathDelimiter(folder) + best;
}

}  // namespace orvpanels

void TOrvPanel::SetScriptID(const QString& v) {
  TRootEnv* env = orvenv::GetRootEnv();
  IrApp* app = env != nullptr ? env->App : nullptr;
  // Without the root environment's application, or with an empty value, nothing changes, the
  // library fields included.
  if (app == nullptr || v.isEmpty()) return;
  const qsizetype at = v.indexOf(u'@');
  if (at >= 0) {
    // The library stays loaded for the life of the process; one that cannot be loaded is
    // simply not there.
    libraryPath_ = orvpanels::ChooseLibrary(QCoreApplication::applicationDirPath(), v.mid(at + 1));
    module_ = nullptr;
    if (!libraryPath_.isEmpty()) {
      const QByteArray path = QFile::encodeName(libraryPath_);
      // RTLD_NOLOAD returns the handle of a library already in the process without loading it
      // again. Only when it is not yet loaded does the second call load it.
      module_ = ::dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
      if (module_ == nullptr) module_ = ::dlopen(path.constData(), RTLD_NOW);
    }
    // The script part goes through this setter again, without the "@" suffix. A value like "@lib"
    // leaves an empty script part, which returns at once.
    SetScriptID(v.left(at));
    return;
  }
  // Without a content window the script text is never requested, so the Running list is not
  // touched.
  if (activePanel_ == nullptr) return;
  const QString text = app->GetScriptText(v);
  // The script text is written with one blank in front of it.
  activePanel_->SetText(QStringLiteral(" ") + text);
  // The text request counted as a script being fetched; it is over.
  if (TStringList* running = app->Running(); running != nullptr && running->Count() > 0)
    running->Delete(running->Count() - 1);
}

void TOrvPanel::Notification(TComponent* component, TOperation operation) {
  TPanel::Notification(component, operation);
  // When the content window is freed, the pointer is cleared and the panel also leaves its owner's
  // panel list.
  if (operation == opRemove && component != nullptr && component == activePanel_) {
    activePanel_ = nullptr;
    LeavePanelList();
  }
}

ORV_DESCRIBE(TAlignedBitBtn) {
  c.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
}
ORV_DESCRIBE(TAlignedSpeedButton) {
  c.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
}

void RegisterPanelClasses() {
  // All nine classes become known to component text; the second call makes only the group boxes,
  // TOrvPanel and TSplitterPanel known to scripts.
  RegisterClasses({TOrvPanel::StaticClass(), TOrvxForm::StaticClass(),
                   TAlignedBitBtn::StaticClass(), TAlignedSpeedButton::StaticClass(),
                   TOrvGroupBox::StaticClass(), TOrvFilterGroupBox::StaticClass(),
                   TOrvSplitter::StaticClass(), TSplitterPanel::StaticClass(),
                   TPanelGrad::StaticClass()});
  orvcls::RegisterClasses({TOrvFilterGroupBox::StaticClass(), TOrvGroupBox::StaticClass(),
                           TOrvPanel::StaticClass(), TSplitterPanel::StaticClass()});
}
