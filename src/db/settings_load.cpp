/*
 * Loads the program's settings from the setup aliases, at most once until ResetSettingsLoaded.
 * Opening a TOrvSetupAliasesTable runs Load from DoAfterOpen, and OpenAliasesTable makes such a
 * table, opens it and frees it. For each setup alias, TAliasLoad runs values, lists, fields and
 * scripts in that order. A named alias also gets a system-menu entry holding copies of the step
 * items. After the loop, the script host compiles its system units, the description list updates
 * its links, and the loaded flag is set.
 */
#include "db/settings_load.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "db/description_table.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/setup_tables.h"
#include "db/progress.h"
#include "db/value_store.h"
#include "db/live_connections.h"
#include "platform/data/zconnection.h"
#include "platform/ui/menus.h"

namespace orvsetup {
namespace {

// The caption, else the name.
QString DisplayName(TAliasDesc* alias) {
  return alias->Caption().isEmpty() ? alias->GetName() : alias->Caption();
}

bool& LoadedFlag() {
  static bool loaded = false;
  return loaded;
}

int& TableNumber() {
  static int n = 0;
  return n;
}

bool IsSetupAlias(const QString& name) {
  // Setup aliases are the unnamed one and those whose name starts with a space.
  return name.isEmpty() || name.startsWith(QLatin1Char(' '));
}

TMenuItem* FindMenuItem(TComponent* owner, const QString& name) {
  if (owner == nullptr) return nullptr;
  return dynamic_cast<TMenuItem*>(owner->FindComponent(name));
}

// The script application's two calls of the load, through the interface it answers.
IScriptSourceHost* ScriptSourceHost() {
  // A missing environment, application or interface gives nullptr, and callers then skip their
  // work.
  TRootEnv* env = orvenv::GetRootEnv();
  IrApp* app = env != nullptr ? env->App : nullptr;
  IInterface* i = app != nullptr ? app->QueryInterface(IScriptSourceHost::IID) : nullptr;
  return dynamic_cast<IScriptSourceHost*>(i);
}

void AddScriptSource(TDataSet* table) {
  if (IScriptSourceHost* host = ScriptSourceHost())
    host->AddScriptDataSet(table);
  else
    table->Free();  // no application keeps script sources
}

void CompileSystemUnits() {
  if (IScriptSourceHost* host = ScriptSourceHost()) host->CompileSystemUnits();
}

// One setup alias's steps; menu is the alias's entry (nullptr without a system menu).
class TAliasLoad {
 public:
  TAliasLoad(TOrvSetupAliasesTable* table, TAliasDesc* alias, TMenuItem* menu)
      : table_(table),
        owner_(table->Owner()),
        alias_(alias),
        menu_(menu),
        name_(alias->GetName()),
        caption_(DisplayName(alias)) {}

  void Values() {
    bool loaded = false;
    // Markers in the alias name switch steps: "V+" turns values on, "F-" and "S-" turn fields and
    // scripts off, and "L-" only silences the first progress text of the lists step.
    if (name_.contains(QLatin1String("V+"))) {
      TDescTable* t = DescTable(QStringLiteral("VALLIST"));
      t->Open();
      orvvalues::AddValueTable(t);
      loaded = true;
    }
    StepEntry(QStringLiteral("SysValuesMI"), loaded);
  }

  void Lists() {
    if (!name_.contains(QLatin1String("L-")))
      orvprgs::ProgressText(QStringLiteral("Создаются списки...") + caption_);
    {
      TOrvListsTable t(owner_);
      t.SetConnection(table_->Connection());
      t.SetListIDText(name_);
      t.SetTableName(QStringLiteral("LISTS"));
      // The list fields are asked for while the lists are made: the server reads and sorts
      // the longest table meanwhile.
      if (WantsFields()) {
        // The fields table is made but not opened here; the lists table gets it as Next, and
        // Fields() opens it later.
        fields_ = FieldsTable();
        t.Next = fields_.get();
      }
      orvprgs::ProgressText(QStringLiteral("Открываются...") + caption_);
      t.Open();
    }
    StepEntry(QStringLiteral("SysListsMI"), true);
  }

  void Fields() {
    bool loaded = false;
    if (WantsFields()) {
      {
        // Opens the table handed to the lists if it is still held, else a fresh one; either way it
        // is destroyed right after its open.
        std::unique_ptr<TOrvListFieldsTable> t = fields_ ? std::move(fields_) : FieldsTable();
        t->Open();
      }
      loaded = true;
      orvdblists::GetDescList()->AlignAllTitleLines();
    }
    StepEntry(QStringLiteral("SysFieldsMI"), loaded);
  }

  void Scripts() {
    bool loaded = false;
    if (!name_.contains(QLatin1String("S-"))) {
      const bool views =
          orvcls::DBKind == orvcls::dbkOracle || orvcls::DBKind == orvcls::dbkPostgres;
      AddScriptSource(DescTable(views ? QStringLiteral("SCRIPTS_V") : QStringLiteral("SCRIPTS")));
      loaded = true;
    }
    StepEntry(QStringLiteral("SysScriptsMI"), loaded);
  }

 private:
  bool WantsFields() const { return !name_.contains(QLatin1String("F-")); }

  std::unique_ptr<TOrvListFieldsTable> FieldsTable() {
    auto t = std::make_unique<TOrvListFieldsTable>(owner_);
    t->SetConnection(table_->Connection());
    t->SetListIDText(name_);
    t->SetTableName(QStringLiteral("LISTFLD"));
    t->HandRowsOver = true;
    return t;
  }

  TDescTable* DescTable(const QString& tableName) {
    auto* t = new TDescTable(owner_);
    t->AfterConstruction();
    // The counter lasts across aliases and loads, so each table gets a distinct name "_1", "_2"
    // and so on within the owner.
    t->SetName(QStringLiteral("_") + QString::number(++TableNumber()));
    t->SetConnection(table_->Connection());
    t->SetListIDText(name_);
    t->SetTableName(tableName);
    return t;
  }

  // A copy of the step's template item under the alias's entry, enabled when it loaded.
  void StepEntry(const QString& templateName, bool loaded) {
    TMenuItem* tmpl = FindMenuItem(owner_, templateName);
    if (menu_ == nullptr || tmpl == nullptr) return;
    auto* item = new TMenuItem(owner_);
    item->AfterConstruction();
    item->SetCaption(tmpl->Caption());
    item->SetHint(tmpl->Hint());
    // The copy shares the template's click handler, so it acts as the template does.
    item->OnClick = tmpl->OnClick;
    item->SetEnabled(loaded);
    menu_->Add(item);
  }

  TOrvSetupAliasesTable* table_;
  TComponent* owner_;
  TAliasDesc* alias_;
  TMenuItem* menu_;
  QString name_;
  QString caption_;
  std::unique_ptr<TOrvListFieldsTable> fields_;  // made with the lists, opened after them
};

void Load(TOrvSetupAliasesTable* table) {
  if (LoadedFlag()) return;
  TComponent* owner = table->Owner();
  TMenuItem* systemMenu = FindMenuItem(owner, QStringLiteral("SystemMI"));
  TOrvAliasList* aliases = orvdb::GetAliasList(owner);
  int n = 0;
  for (int i = 0; i < aliases->Count(); ++i)
    if (IsSetupAlias(aliases->Alias(i)->GetName())) ++n;
  // Three progress steps per setup alias, advanced after values, lists and fields; scripts add
  // none, so 2 setup aliases give 6.
  TProgressItem* progress = orvprgs::NewProgress(QStringLiteral("Загружаются настройки"), 3 * n);
  // Frees the progress on every exit from Load, exceptions included.
  struct FreeProgress {
    ~FreeProgress() { orvprgs::FreeProgress(); }
  } freeProgress;
  orvprgs::ProgressText(QStringLiteral("Настроек...") + QString::number(n));
  TMenuItem* entry = nullptr;
  for (int i = 0; i < aliases->Count(); ++i) {
    // Stops before the first alias for which progress is no longer enabled; the loaded flag is
    // still set afterwards.
    if (!orvprgs::ProgressEnabled()) break;
    TAliasDesc* alias = aliases->Alias(i);
    if (!IsSetupAlias(alias->GetName())) continue;
    // entry is replaced only for a named alias under a system menu; an unnamed alias keeps the
    // preceding value, which is nullptr before any entry.
    if (systemMenu != nullptr && !alias->GetName().isEmpty()) {
      entry = new TMenuItem(owner);
      entry->AfterConstruction();
      entry->SetCaption(QStringLiteral("+ ") + DisplayName(alias) + QLatin1Char(' '));
      entry->SetHint(alias->GetName());
      systemMenu->Add(entry);
    }
    TAliasLoad load(table, alias, entry);
    load.Values();
    orvprgs::IncProgress(progress);
    load.Lists();
    orvprgs::IncProgress(progress);
    load.Fields();
    orvprgs::IncProgress(progress);
    load.Scripts();
  }
  // Runs after every alias's script table has been handed to the host.
  CompileSystemUnits();
  orvdblists::GetDescList()->UpdateLinks();
  // Set only after a normal finish; an exception leaves the flag clear, so the next open loads
  // again.
  LoadedFlag() = true;
}

}  // namespace

void OpenAliasesTable(TComponent* owner, const QString& connectionText) {
  TZConnection* connection = orvzeosdb::GetConnection(connectionText);
  if (LoadedFlag()) return;
  auto* table = new TOrvSetupAliasesTable(owner);
  table->AfterConstruction();
  // Frees the table on leaving, also when Open throws; the load itself runs inside Open through
  // DoAfterOpen.
  struct Free {
    TOrvSetupAliasesTable* t;
    ~Free() { t->Free(); }
  } free{table};
  table->SetConnection(connection);
  table->Open();
}

bool SettingsLoaded() { return LoadedFlag(); }
void ResetSettingsLoaded() { LoadedFlag() = false; }

}  // namespace orvsetup

void TOrvSetupAliasesTable::DoAfterOpen() {
  // The base's after-open runs first, then the settings load.
  TOrvAliasesTable::DoAfterOpen();
  orvsetup::Load(this);
}

ORV_DESCRIBE(TOrvSetupAliasesTable) {}
