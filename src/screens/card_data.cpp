/*
 * Builds the card data modules and their list data sets. TCardDM keeps the root object source that
 * exists at construction as its master. After construction it creates the lists of StateDS and
 * ChildDS on that master and the lists of EventDS and NextEventsDS on StateDS. TLCardDM and
 * TMCardDM each call their parent's AfterConstruction first and then add their own lists.
 * TRegCardDM points its object table at the card list, binds its scroll handler, and creates the
 * register list on its remembered master and a document-file query. At design time no lists are
 * created.
 */
#include "card_data.h"

#include "core/root_environment.h"
#include "core/toolbox.h"
#include "db/data_source.h"
#include "db/dataset_routines.h"
#include "fields.h"
#include "platform/classes/actions.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

// The table properties are not stored; their values are the data sets AfterConstruction creates.
ORV_DESCRIBE(TCardDM) {
  c.Field("StateDS", &TCardDM::StateDS);
  c.Field("EventDS", &TCardDM::EventDS);
  c.Field("NextEventsDS", &TCardDM::NextEventsDS);
  c.Field("ChildDS", &TCardDM::ChildDS);
  c.Field("StateDA", &TCardDM::StateDA);
  c.Field("StateEA", &TCardDM::StateEA);
  c.Field("StateIA", &TCardDM::StateIA);
  c.Field("EventDA", &TCardDM::EventDA);
  c.Field("EventEA", &TCardDM::EventEA);
  c.Field("EventIA", &TCardDM::EventIA);
  c.Field("NextEventDA", &TCardDM::NextEventDA);
  c.Field("NextEventEA", &TCardDM::NextEventEA);
  c.Field("NextEventIA", &TCardDM::NextEventIA);
  c.Prop("StatesTable", &TCardDM::StatesTable).Stored(false);
  c.Prop("EventsTable", &TCardDM::EventsTable).Stored(false);
  c.Prop("NextEventsTable", &TCardDM::NextEventsTable).Stored(false);
  c.Prop("ChildTable", &TCardDM::ChildTable).Stored(false);
  c.Method("StateEAUpdate", &TCardDM::StateEAUpdate);
  c.Method("NextEventsTableADOAfterScroll", &TCardDM::NextEventsTableADOAfterScroll);
  c.Method("NoAction", &TCardDM::NoAction);
}

ORV_DESCRIBE(TLCardDM) {
  c.Field("LinkDS", &TLCardDM::LinkDS);
  c.Prop("LinksTable", &TLCardDM::LinksTable).Stored(false);
}

ORV_DESCRIBE(TMCardDM) {
  c.Field("StateDatesDS", &TMCardDM::StateDatesDS);
  c.Prop("StateDatesTable", &TMCardDM::StateDatesTable).Stored(false);
  c.Prop("SPCalcReglTable", &TMCardDM::SPCalcReglTable).Stored(false);
}

ORV_DESCRIBE(TRegCardDM) {
  c.Field("RegDS", &TRegCardDM::RegDS);
  c.Field("FileOpenAction", &TRegCardDM::FileOpenAction);
  c.Field("SelectFileAction", &TRegCardDM::SelectFileAction);
  c.Prop("RegTable", &TRegCardDM::RegTable).Stored(false);
  c.Prop("DocFileQuery", &TRegCardDM::DocFileQuery).Stored(false);
  c.Method("FileOpenActionExecute", &TRegCardDM::FileOpenActionExecute);
  c.Method("SelectFileActionExecute", &TRegCardDM::SelectFileActionExecute);
  c.Method("ViewClientActionExecute", &TRegCardDM::ViewClientActionExecute);
}

namespace {

// A list data set of the installation on the data source.
TDataSet* MakeList(TOrvDataSource* source, const char* name, const char* listID,
                   const char* params, const char* keys, TDataSource* master) {
  // The master is passed through as it is, including nullptr when the remembered source no longer
  // resolves.
  return orvdbutils::CreateListDataSetFor(source, QString::fromLatin1(name),
                                          QString::fromUtf8(listID), QString::fromLatin1(params),
                                          QString::fromLatin1(keys), master);
}

// A Boolean field of the current row; false when the field is missing or empty.
bool RowFlag(TDataSet* ds, const char* name) {
  TField* f = ds != nullptr ? ds->FindField(QString::fromLatin1(name)) : nullptr;
  // A null value counts as false and is not read as a Boolean.
  return f != nullptr && !f->IsNull() && f->AsBoolean();
}

}  // namespace

// ---- TCardDM ----------------------------------------------------------------------------

TCardDM::TCardDM(TComponent* owner) : TActionDM(owner) {
  // Before the module joins a root of its own: the master is the root the script ran last.
  if (TDataSource* source = TCompDM::RootObjectSource()) master_ = source->ObjectHandle();
}

// The source is looked up by handle on each call, and the result is nullptr when the handle does
// not resolve to a TDataSource.
TDataSource* TCardDM::Master() const {
  return dynamic_cast<TDataSource*>(TObject::FromHandle(master_));
}

void TCardDM::AfterConstruction() {
  TActionDM::AfterConstruction();
  // Fields are bound before the design-time check, so only the list data sets are limited to run
  // time.
  screens::BindFields(this);
  if (ComponentState().Contains(csDesigning)) return;
  // StateDS must be filled first, because EventDS and NextEventsDS take it as their master.
  MakeList(StateDS, "StatesTable", "карточка_состояния", ":ID, :FOLDERBASEID, :FILTER, :ORDER",
           "ID", Master());
  MakeList(EventDS, "EventsTable", "карточка_резолюции", ":ID, :FOLDERBASEID, :FILTER, :ORDER",
           "ID;SENDER;TYPEID", StateDS);
  // Only this list gets a scroll handler, which keeps the three next-event actions in step with
  // the current row.
  if (TDataSet* next = MakeList(NextEventsDS, "NextEventsTable", "карточка_резолюции_с",
                                ":ID, :FOLDERBASEID, :FILTER, :ORDER", "ID;SENDER;TYPEID", StateDS))
    next->AfterScroll.Bind<&TCardDM::NextEventsTableADOAfterScroll>(this);
  MakeList(ChildDS, "ChildTable", "карточка_приложения", ":BASEID, :FILTER, :ORDER", "ID",
           Master());
}

TDataSet* TCardDM::StatesTable() const { return orvdbutils::DataSetOf(StateDS); }
TDataSet* TCardDM::EventsTable() const { return orvdbutils::DataSetOf(EventDS); }
TDataSet* TCardDM::NextEventsTable() const { return orvdbutils::DataSetOf(NextEventsDS); }
TDataSet* TCardDM::ChildTable() const { return orvdbutils::DataSetOf(ChildDS); }

void TCardDM::StateEAUpdate(TObject*) {
  TDataSet* states = StatesTable();
  // StateEA is enabled only while the states data set inserts a row, and it is disabled when there
  // is no data set.
  if (StateEA != nullptr) StateEA->SetEnabled(states != nullptr && states->State() == dsInsert);
}

void TCardDM::NextEventsTableADOAfterScroll(TDataSet* dataSet) {
  // Each action follows its own field: with DA true and EA null, NextEventDA is enabled and
  // NextEventEA disabled.
  if (NextEventDA != nullptr) NextEventDA->SetEnabled(RowFlag(dataSet, "DA"));
  if (NextEventEA != nullptr) NextEventEA->SetEnabled(RowFlag(dataSet, "EA"));
  if (NextEventIA != nullptr) NextEventIA->SetEnabled(RowFlag(dataSet, "IA"));
}

// ---- TLCardDM, TMCardDM -----------------------------------------------------------------

void TLCardDM::AfterConstruction() {
  // The design-time check is repeated because the parent's early return does not stop this
  // override.
  TCardDM::AfterConstruction();
  if (ComponentState().Contains(csDesigning)) return;
  MakeList(LinkDS, "LinksTable", "фп_перечень_предков", ":BASEID, :FILTER, :ORDER", "INDOC",
           Master());
}

TDataSet* TLCardDM::LinksTable() const { return orvdbutils::DataSetOf(LinkDS); }

void TMCardDM::AfterConstruction() {
  TLCardDM::AfterConstruction();
  if (ComponentState().Contains(csDesigning)) return;
  MakeList(StateDatesDS, "StateDatesTable", "фп_сост_окончания", ":BASEID, :FILTER, :ORDER", "ID",
           Master());
  // Unlike the other lists, this one is created directly on the module with only :BASEID and no
  // key fields, still following the master.
  calcRegl_ = orvdbutils::CreateListDataSet(this, QStringLiteral("SPCalcReglTable"),
                                            QString::fromUtf8("фп_расч_регламент"),
                                            QStringLiteral(":BASEID"), QString(), Master());
}

TDataSet* TMCardDM::StateDatesTable() const { return orvdbutils::DataSetOf(StateDatesDS); }

// ---- TRegCardDM -------------------------------------------------------------------------

TRegCardDM::TRegCardDM(TComponent* owner) : TCompDM(owner) {
  // Looked up once the module has joined its root, "ObjDM" would be the module itself: the
  // registers would follow its own cards and close whenever the cards are read again.
  if (TDataSource* source = TCompDM::RootObjectSource()) master_ = source->ObjectHandle();
}

void TRegCardDM::AfterConstruction() {
  TCompDM::AfterConstruction();
  screens::BindFields(this);
  // Without an object table nothing more is set up, not even the scroll handler.
  TDataSet* table = ObjTable();
  if (table == nullptr || ComponentState().Contains(csDesigning)) return;
  orvdbutils::SetListID(table, QString::fromUtf8("фп_карточки"));
  orvdbutils::SetSPParams(table, QStringLiteral(":ID, :REGID, :FILTER, :ORDER"));
  // Scripts stream their module's text over this one: the list its cards come from.
  orvsys::ReadComponentText(
      QStringLiteral("inherited ") + Name() +
          QStringLiteral(": TComponent  inherited ObjTable: TDataSet  "
                         "ListID = #1092#1087'_'#1082#1072#1088#1090#1086#1095#1082#1080  end end"),
      this);
  // Bound after the component text is read; the handler runs the base scroll handling before
  // enabling the file actions.
  table->AfterScroll.Bind<&TRegCardDM::RegCardObjTableAfterScroll>(this);
  // The ID comes from the master remembered in the constructor, and the second parameter is passed
  // as NULL.
  MakeList(RegDS, "RegTable", "фп_реестры", ":ID, NULL, :FILTER, :ORDER", "ID",
           dynamic_cast<TDataSource*>(TObject::FromHandle(master_)));
  // The query has no master and no key fields.
  docFiles_ = orvdbutils::CreateListDataSet(this, QStringLiteral("DocFileQuery"),
                                            QString::fromUtf8("фп_документфайл"),
                                            QStringLiteral(":ID, :DOCTYPEID"), QString(), nullptr);
}

TDataSet* TRegCardDM::RegTable() const { return orvdbutils::DataSetOf(RegDS); }

void TRegCardDM::RegCardObjTableAfterScroll(TDataSet* dataSet) {
  ObjTableAfterScroll(dataSet);
  // Every scroll enables both file actions, whatever row is current.
  if (FileOpenAction != nullptr) FileOpenAction->SetEnabled(true);
  if (SelectFileAction != nullptr) SelectFileAction->SetEnabled(true);
}

void TRegCardDM::ViewClientActionExecute(TObject* sender) {
  if (SelectFileAction != nullptr && ViewClientAction != nullptr)
    SelectFileAction->SetAutoCheck(ViewClientAction->Checked());
  TCompDM::ViewClientActionExecute(sender);
}

namespace orvcarddm {

void RegisterCardModules() {
  // The four card module classes go into both the platform's registry and the script class
  // registry.
  const std::initializer_list<TClass> classes = {TCardDM::StaticClass(), TLCardDM::StaticClass(),
                                                 TMCardDM::StaticClass(), TRegCardDM::StaticClass()};
  RegisterClasses(classes);
  orvcls::RegisterClasses(classes);
}

}  // namespace orvcarddm
