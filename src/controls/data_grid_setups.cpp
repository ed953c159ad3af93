#include "controls/data_grid_setups.h"

#include "core/root_environment.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "db/lookups.h"
#include "db/call_texts.h"
#include "db/query_datasets.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"

#include <algorithm>
#include <set>
#include <vector>

namespace orvgridsetups {

namespace {

// Widths are in characters, as the field's display width; no column is wider than this.
constexpr int kMaxColumnWidth = 500;

// Lists loaded in this process, by their serial (a freed list's serial names nothing).
std::set<int>& Loaded() {
  static std::set<int> loaded;
  return loaded;
}

// A select procedure of the ORV alias, freed with its holder.
struct TProc {
  explicit TProc(const QString& name) : ds(new TOrvZeosSelectProc(nullptr)), name_(name) {
    orvdbutils::SetListID(ds, QStringLiteral("ORV"));
  }
  ~TProc() {
    if (ds == nullptr) return;
    ds->Close();
    ds->Free();
  }
  TProc(const TProc&) = delete;
  TProc& operator=(const TProc&) = delete;
  // Opens the procedure with the parameter text; false without a dataset factory.
  bool Open(const QString& params) {
    if (ds == nullptr) return false;
    ds->Close();
    if (auto* call = Supports<ISPExec>(ds)) call->SetData(name_ + QLatin1Char(' ') + params);
    orvlookup::PrepareAppServerSQL(ds);
    ds->Open();
    return true;
  }
  QString Text(const char* field) const {
    TField* f = ds->FindField(QLatin1String(field));
    return f != nullptr ? f->AsString() : QString();
  }
  int Int(const char* field, int def = 0) const {
    TField* f = ds->FindField(QLatin1String(field));
    return f != nullptr && !f->IsNull() ? f->AsInteger() : def;
  }
  TDataSet* ds;

 private:
  QString name_;
};

// The first of the grid and its owners that is a client form.
IXOrvClientForm* ClientFormOf(TComponent* grid) {
  for (TComponent* c = grid; c != nullptr; c = c->Owner())
    if (auto* form = Supports<IXOrvClientForm>(c)) return form;
  return nullptr;
}

}  // namespace

QString QuotedListName(const QString& name) {
  QString text = name;
  text.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void ForgetLoaded() { Loaded().clear(); }

void ForgetLoaded(TListDesc* list) {
  if (list != nullptr) Loaded().erase(orvlookup::SerialOf(list));
}

void LoadSetups(TListDesc* list) {
  if (list == nullptr || list->Views() == nullptr) return;
  const int serial = orvlookup::SerialOf(list);
  if (Loaded().count(serial) > 0) return;
  TGridSetups* views = list->Views();
  while (views->Count() >= 3) views->Delete(views->Count() - 1);
  TProc setups(QStringLiteral("FP_GRIDSETUPS"));
  TProc conditions(QStringLiteral("FP_GRIDSETUPITEMCS"));
  TProc fields(QStringLiteral("FP_GRIDSETUPFIELDS"));
  if (!setups.Open(QStringLiteral("-45500,NULL,NULL,NULL,") +
                   QuotedListName(list->GetListID())))
    return;
  views->GetItem(1);  // views 0 and 1 stay the list's own
  // A field's views are made for every view up to the one asked for, so a field one setup
  // names joins the others too: there it is hidden, as the fields they do not name.
  std::vector<std::pair<TGridSetup*, std::set<TFieldView*>>> named;
  for (; !setups.ds->Eof(); setups.ds->Next()) {
    const int id = setups.Int("ID");
    TGridSetup* view = views->Add();
    view->SetupID = id;
    view->UserFlag = setups.Int("USERFLAG") == 1;
    conditions.Open(QString::number(id));
    for (; !conditions.ds->Eof(); conditions.ds->Next())
      view->SetItem(conditions.Int("TYPEID"), conditions.Text("VAL"));
    fields.Open(QString::number(id));
    named.emplace_back(view, std::set<TFieldView*>{});
    for (; !fields.ds->Eof(); fields.ds->Next()) {
      TFieldView* fv = view->FieldViewByName(fields.Text("ROOTID"));
      if (fv == nullptr) continue;  // a field the list no longer has
      named.back().second.insert(fv);
      const int count = view->ViewFields()->Count();
      const int index = fields.Int("FIELDINDEX", count - 1);
      fv->SetIndex(std::clamp(index, 0, count - 1));
      fv->SetVisible(fields.Int("FIELDVISIBLE", 1) == 1);
      fv->SetPropertyVisible(fields.Int("FIELDPROPERTYVISIBLE", 1) == 1);
      const int width = fields.Int("FIELDCOLUMNWIDTH");
      if (width > 0 && width <= kMaxColumnWidth) fv->SetDisplayWidth(width);
    }
  }
  // Every field gets its view in each setup now: one made later (the titles ask each field
  // for its view) would copy the list's own and show a field the setup does not name.
  TPropDescList* props = list->Props();
  for (auto& [view, own] : named) {
    for (int i = 0; props != nullptr && i < props->Count(); ++i)
      if (TPropDesc* d = props->GetItem(i);
          d != nullptr && !d->GetName().startsWith(QLatin1Char('-')))
        view->FieldViewByName(d->GetName());
    TViewFields* all = view->ViewFields();
    for (int i = 0; i < all->Count(); ++i)
      if (own.count(all->Item(i)) == 0) all->Item(i)->SetVisible(false);
  }
  Loaded().insert(serial);
}

bool NamesFields(TListDescView* view) {
  TViewFields* all = view != nullptr ? view->ViewFields() : nullptr;
  if (all == nullptr) return false;
  for (int i = 0; i < all->Count(); ++i)
    if (all->Item(i)->Visible()) return true;
  return false;
}

TGridSetup* ChooseSetup(TDataSource* source, TComponent* grid, int tag, bool flipped) {
  TDataSet* ds = source != nullptr ? source->DataSet() : nullptr;
  TListDesc* list = ds != nullptr ? orvdblists::ObjListDesc(ds) : nullptr;
  if (list == nullptr || list->Views() == nullptr) return nullptr;
  LoadSetups(list);
  TGridSetups* views = list->Views();
  if (views->Count() < 3) return nullptr;
  IXOrvClientForm* form = ClientFormOf(grid);
  const QString itemID = form != nullptr ? QString::number(form->GetItemID()) : QString();
  const QString panelScript = form != nullptr ? form->GetPanelScriptId() : QString();
  const QString sourceOwner =
      source->Owner() != nullptr ? source->Owner()->Name() : QString();
  QString expected;  // the text computed last, for condition types this program does not know
  // The user's own setups come first, as the server lists them: one saved during the session
  // stands after those loaded for every user, yet wins over them as it will at the next login.
  std::vector<TGridSetup*> order;
  for (int v = 2; v < views->Count(); ++v)
    if (views->GetSetup(v)->UserFlag) order.push_back(views->GetSetup(v));
  for (int v = 2; v < views->Count(); ++v)
    if (!views->GetSetup(v)->UserFlag) order.push_back(views->GetSetup(v));
  for (TGridSetup* view : order) {
    bool matches = true, user = false;
    for (int i = 0; i < view->ItemCount() && matches; ++i) {
      switch (view->GetItemTypeID(i)) {
        case ctSetupTag: expected = QString::number(tag); break;
        case ctUser:
          expected = QStringLiteral("1");
          user = true;
          break;
        case ctSourceOwner: expected = sourceOwner; break;
        case ctPanelScript: expected = panelScript; break;
        case ctBaseItem: {
          expected.clear();
          TProc base(QStringLiteral("FP_GRIDSETUPBID"));
          if (!itemID.isEmpty() && base.Open(itemID) && !base.ds->IsEmpty())
            expected = base.Text("BASEID");
          break;
        }
        case ctItem: expected = itemID; break;
        default: break;
      }
      matches = view->GetItemValue(i) == expected;
    }
    if (matches && (!flipped || user)) return view;
  }
  return nullptr;
}

QString ConditionLines(TGridSetup* view) {
  QString text;
  for (int i = 0; i < view->ItemCount(); ++i)
    text += QString::number(view->GetItemTypeID(i)) + QLatin1Char('=') + view->GetItemValue(i) +
            QLatin1Char('\n');
  return text;
}

QString FieldLines(TListDescView* view) {
  QString text;
  TViewFields* all = view->ViewFields();
  for (int i = 0; i < all->Count(); ++i) {
    TFieldView* fv = all->Item(i);
    if (fv->Field() == nullptr || fv->Field()->GetName().startsWith(QLatin1Char('-'))) continue;
    text += QStringLiteral("%1,%2,%3,%4,%5\n")
                .arg(fv->Field()->GetName())
                .arg(fv->GetIndex())
                .arg(fv->Visible() ? 1 : 0)
                .arg(fv->PropertyVisible() ? 1 : 0)
                .arg(std::clamp(fv->DisplayWidth(), 0, kMaxColumnWidth));
  }
  return text;
}

int StoreSetup(TListDesc* list, TGridSetup* view) {
  TProc store(QStringLiteral("sp_gridsetup_save"));
  const QString params = QStringList{QString::number(view->UserFlag ? view->SetupID : 0),
                                     QuotedListName(list->GetListID()), QStringLiteral("''"),
                                     QuotedListName(ConditionLines(view)),
                                     QuotedListName(FieldLines(view))}
                             .join(QLatin1Char(','));
  if (!store.Open(params) || store.ds->IsEmpty()) return 0;
  return store.Int("ID");
}

bool DropSetup(int setupID) {
  TProc drop(QStringLiteral("sp_gridsetup_delete"));
  return drop.Open(QString::number(setupID)) && !drop.ds->IsEmpty();
}

}  // namespace orvgridsetups
