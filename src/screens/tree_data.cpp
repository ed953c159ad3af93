#include "tree_data.h"

#include "core/toolbox.h"
#include "db/data_source.h"
#include "db/dataset_routines.h"
#include "fields.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

ORV_DESCRIBE(TTreeDM) {
  c.Field("RootDS", &TTreeDM::RootDS);
  c.Field("PathDS", &TTreeDM::PathDS);
  c.Field("NodesDS", &TTreeDM::NodesDS);
  c.Prop("NodesQ", &TTreeDM::NodesQ).Stored(false);
  c.Prop("PathQ", &TTreeDM::PathQ).Stored(false);
  c.Prop("RootQ", &TTreeDM::RootQ).Stored(false);
  c.Prop("RootIdent", &TTreeDM::RootIdent, &TTreeDM::SetRootIdent).Stored(false);
  c.Method("RootQBeforeScroll", &TTreeDM::RootQBeforeScroll);
  c.Method("RootQAfterScroll", &TTreeDM::RootQAfterScroll);
}

namespace {
// Held as a handle rather than a pointer, so LastTreeDM yields null once the module is freed.
qint64 gLastTreeDM = 0;

bool Blank(const Variant& v) { return v.IsEmpty() || v.IsNull(); }
}  // namespace

TTreeDM* TTreeDM::LastTreeDM() { return dynamic_cast<TTreeDM*>(TObject::FromHandle(gLastTreeDM)); }

TTreeDM::TTreeDM(TComponent* owner) : TObjDM(owner) {}

void TTreeDM::AfterConstruction() {
  TObjDM::AfterConstruction();
  screens::BindFields(this);
  // Recorded before the design-time check, so a module in the designer still becomes the last one.
  gLastTreeDM = ObjectHandle();
  if (ComponentState().Contains(csDesigning)) return;
  if (TDataSet* table = ObjTable()) {
    table->SetTag(-1);
    orvdbutils::SetListID(table, QStringLiteral("дерево_элемент"));
    orvdbutils::SetSPParams(table, QStringLiteral(":Ident, :FILTER, :TOP, :ID"));
    orvsys::SetStrPropByName(QStringLiteral("UniqueKeyFields"), table, QStringLiteral("ID"));
  }
  struct TList {
    TOrvDataSource* source;
    const char* name;
    const char* list;
    const char* params;
  };
  // Each present source gets a dataset on its named list with its parameter string; a missing
  // source is skipped.
  for (const TList& l : {TList{NodesDS, "NodesQ", "дерево_потомки", ":Ident"},
                         TList{PathDS, "PathQ", "дерево_путь", ":Root, :Ident"},
                         TList{RootDS, "RootQ", "дерево_корни", ":Root"}}) {
    if (l.source == nullptr) continue;
    TDataSet* ds = orvdbutils::CreateListDataSetFor(l.source, QString::fromUtf8(l.name),
                                                    QString::fromUtf8(l.list),
                                                    QString::fromUtf8(l.params), QString(), nullptr);
    if (ds != nullptr) ds->SetTag(-1);
  }
  if (TDataSet* roots = RootQ()) {
    roots->BeforeScroll.Bind<&TTreeDM::RootQBeforeScroll>(this);
    roots->AfterScroll.Bind<&TTreeDM::RootQAfterScroll>(this);
  }
}

TTreeDM::~TTreeDM() {
  if (gLastTreeDM == ObjectHandle()) gLastTreeDM = 0;
}

TDataSet* TTreeDM::NodesQ() const { return orvdbutils::DataSetOf(NodesDS); }
TDataSet* TTreeDM::PathQ() const { return orvdbutils::DataSetOf(PathDS); }
TDataSet* TTreeDM::RootQ() const { return orvdbutils::DataSetOf(RootDS); }

// Opens the root list and reads its first parameter; a blank value gives 0.
int TTreeDM::RootIdent() const {
  TDataSet* roots = RootQ();
  if (roots == nullptr) return 0;
  roots->Open();
  const Variant v = orvdbutils::GetParamValue(roots, 0);
  return Blank(v) ? 0 : v.ToInt();
}

void TTreeDM::SetRootIdent(int value) {
  // A nonzero value becomes the first parameter of both the root and path lists; zero keeps the
  // root already bound. Clearing the table's first parameter afterwards makes LocateId see a
  // change and reopen the table. Example: SetRootIdent(5) binds 5 to both lists, then reopens the
  // table on id 5.
  if (value != 0) {
    orvdbutils::SetParamValue(RootQ(), 0, value, ftInteger);
    orvdbutils::SetParamValue(PathQ(), 0, value, ftInteger);
  } else {
    value = RootIdent();
  }
  orvdbutils::SetParamValue(ObjTable(), 0, Variant());
  LocateId(value, false);
}

// A blank id, or an array whose every element is blank, is ignored. An array binds element by
// element to the table's leading parameters; a nonzero scalar binds the first. Equal values skip
// the reopen unless force is set. Example: id [3, 9] on a table already bound to 3 and 9 returns
// without reopening. A scalar 0 leaves the parameters as they are but still reopens.
void TTreeDM::LocateId(const Variant& id, bool force) {
  TDataSet* table = ObjTable();
  if (ObjDS == nullptr || table == nullptr || Blank(id)) return;
  if (id.IsArray()) {
    bool allBlank = true;
    for (int i = id.ArrayLowBound(); i <= id.ArrayHighBound(); ++i)
      allBlank = allBlank && Blank(id.ArrayGet(i));
    if (allBlank) return;
  }
  orvdbutils::SetParamValueByName(table, QStringLiteral("TOP"), Variant());
  if (orvdbutils::ParamCount(table) == 0 || orvdbutils::GetParamName(table, 0).isEmpty()) return;
  if (id.IsArray()) {
    // high is the element count minus one: bounds 1..2 give high 1, binding parameters 0 and 1. An
    // array longer than the parameter list is refused.
    const int low = id.ArrayLowBound(), high = id.ArrayHighBound() - low;
    if (high >= orvdbutils::ParamCount(table)) return;
    bool same = true;
    for (int i = 0; i <= high; ++i)
      same = same && orvdbutils::GetParamValue(table, i) == id.ArrayGet(low + i);
    if (same && !force) return;
    for (int i = 0; i <= high; ++i) orvdbutils::SetParamValue(table, i, id.ArrayGet(low + i));
  } else if (!(id == Variant(0))) {
    if (!force && orvdbutils::GetParamValue(table, 0) == id) return;
    orvdbutils::SetParamValue(table, 0, id);
  }
  table->Close();
  table->Open();
}

int TTreeDM::ReadRootId() const {
  TDataSet* roots = RootQ();
  TField* f = roots != nullptr && roots->Active() ? roots->FindField(QStringLiteral("ID")) : nullptr;
  return f != nullptr && !f->IsNull() ? f->AsInteger() : 0;
}

// The root that was current before the scroll, compared against the new one after it.
void TTreeDM::RootQBeforeScroll(TDataSet*) { currentRootId_ = ReadRootId(); }

void TTreeDM::RootQAfterScroll(TDataSet*) {
  const int previous = currentRootId_;
  currentRootId_ = ReadRootId();
  // Relocation happens only when a previous root existed and it changed, so the first positioning
  // (previous 0) leaves the table alone.
  if (previous != 0 && previous != currentRootId_) LocateId(currentRootId_, false);
}

void TTreeDM::RefreshDataSet(TDataSet* dataSet) {
  // ObjTable's controls come back when the browser frame has opened the node.
  if (dataSet != nullptr && dataSet != ObjTable() && dataSet->ControlsDisabled())
    dataSet->EnableControls();
}
