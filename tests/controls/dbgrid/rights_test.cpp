// The data grid's edit rights, the columns' read-only rules and the access walk.
#include "dbgrid_fixture.h"

#include "db/access_registry.h"
#include "db/data_source.h"
#include "db/metadata_registry.h"
#include "db/list_dataset.h"
#include "platform/classes/actions.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "script/form_services.h"

using orvaccess::opEdit;
using orvaccess::opView;

namespace {

// A client form showing item 210 (the access registry's form id).
class TGridClientForm : public TPanel, public IXOrvClientForm {
  ORV_CLASS(TGridClientForm, TPanel)
  using TPanel::TPanel;
  // Interface queries go to TComponent's lookup; the ORV_DESCRIBE below declares IXOrvClientForm
  // for this class.
  IInterface* QueryInterface(const TGUID& iid) override { return TComponent::QueryInterface(iid); }
  // Every AddEntry call in these tests names form 210, so the entries reach only grids that have
  // this form as their owner.
  int GetItemID() override { return 210; }
};

ORV_DESCRIBE(TGridClientForm) { c.Implements<IXOrvClientForm>(); }

// While it exists, this object is the checker that orvaccessutils consults; the destructor clears
// it again. Each test therefore keeps one on its own stack. It does not own the access objects it
// hands out.
class TTestChecker : public IAccessChecker {
 public:
  explicit TTestChecker(IAccessObjects* access) : access_(access) {
    orvaccessutils::SetAccessChecker(this);
  }
  ~TTestChecker() override { orvaccessutils::SetAccessChecker(nullptr); }
  IAccessObjects* GetAccessObjects() override { return access_; }

 private:
  IAccessObjects* access_;
};

// Builds a form holding a group box, which holds the grid, over a one-record memory dataset behind
// a data source. Every object belongs to owner and is freed with the fixture.
class GridRights : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TGridClientForm(&owner);
    box = new TGroupBox(&owner);
    box->SetParent(form);
    box->SetCaption("&Оплаты");
    // Registering the group box class as a caption container gives the grid its access ident
    // "Оплаты" from the box's caption, without the '&'. TearDown undoes the registration so other
    // tests don't inherit it.
    orvaccessutils::RegisterCaptionContainer(TGroupBox::StaticClass());
    ds = new TMemDataSet(&owner);
    ds->FieldDefs().Add("ID", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 40);
    ds->FieldDefs().Add("SUMMA", ftFloat);
    ds->CreateDataSet();
    // The single record is what deleting needs. The "dataset is empty" case deletes it, and its
    // undo appends it again.
    ds->AppendRecord({Variant(1), Variant(QStringLiteral("Первая")), Variant(10.0)});
    ds->First();
    source = new TOrvDataSource(&owner);
    source->SetDataSet(ds);
    grid = dbgridtest::GridOver(form, source);  // the form owns it: the registry's form
    grid->SetParent(box);
  }
  void TearDown() override {
    orvaccessutils::UnregisterCaptionContainer(TGroupBox::StaticClass());
  }
  // Gives one letter per right in the order edit, insert, delete, with '-' for a denied right. For
  // example, a denied insert gives "E-D".
  QString Rights() {
    return QStringLiteral("%1%2%3")
        .arg(grid->CanEdit() ? "E" : "-")
        .arg(grid->CanInsert() ? "I" : "-")
        .arg(grid->CanDelete() ? "D" : "-");
  }
  // Gives one letter per column in column order: 'R' for read-only, 'w' for writable. For ID, NAME
  // and SUMMA with only SUMMA locked it gives "wwR".
  QString ReadOnlyColumns() {
    QString s;
    for (int i = 0; i < grid->Columns()->Count(); ++i) s += grid->Column(i)->ReadOnly() ? "R" : "w";
    return s;
  }

  TComponent owner{nullptr};
  TGridClientForm* form = nullptr;
  TGroupBox* box = nullptr;
  TMemDataSet* ds = nullptr;
  TOrvDataSource* source = nullptr;
  TFDBGrid* grid = nullptr;
};

TEST_F(GridRights, EditInsertDeleteFollowSourceDatasetAndGrid) {
  // Giving this disabled action to the source denies the matching operation. Setting the action
  // back to nullptr allows it again.
  auto* deny = new TAction(&owner);
  deny->SetEnabled(false);
  struct Case {
    const char* what;
    std::function<void()> set, undo;
    const char* rights;
  };
  const Case cases[] = {
      {"everything allowed", [] {}, [] {}, "EID"},
      {"the source denies inserting", [&] { source->SetInsertAction(deny); },
       [&] { source->SetInsertAction(nullptr); }, "E-D"},
      {"the source denies deleting", [&] { source->SetDeleteAction(deny); },
       [&] { source->SetDeleteAction(nullptr); }, "EI-"},
      {"the source denies editing", [&] { source->SetEditAction(deny); },
       [&] { source->SetEditAction(nullptr); }, "-ID"},
      // Editing is the data source's answer; its fields are what a read-only list locks.
      {"the dataset is read-only", [&] { ds->SetReadOnly(true); },
       [&] { ds->SetReadOnly(false); }, "E--"},
      {"the grid is read-only", [&] { grid->SetGridReadOnly(true); },
       [&] { grid->SetGridReadOnly(false); }, "E--"},
      {"editing is off in the options",
       [&] { grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgEditing}); },
       [&] { grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgEditing}); }, "E--"},
      {"the dataset is empty", [&] { ds->Delete(); },
       [&] { ds->AppendRecord({Variant(1), Variant(QStringLiteral("Первая")), Variant(10.0)}); },
       "EI-"},
  };
  // Each case undoes its change before the next one, so every case starts from "EID".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    EXPECT_EQ(Rights(), c.rights);
    c.undo();
  }
}

TEST_F(GridRights, ReadOnlyListAndFieldMakeColumnsReadOnly) {
  struct Case {
    const char* list;
    const char* columns;  // ID NAME SUMMA
  };
  // Names match without regard to case and are separated by ';'. A lone "*" locks every column.
  // "*" followed by names locks all but those names, so "*;name" locks ID and SUMMA, the same as
  // listing "id;summa".
  const Case cases[] = {{"", "www"}, {"NAME", "wRw"}, {"*;name", "RwR"}, {"*", "RRR"},
                        {"id;summa", "RwR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    grid->SetReadOnlyFields(c.list);
    EXPECT_EQ(ReadOnlyColumns(), c.columns);
  }
  grid->SetReadOnlyFields("");
  // A read-only field locks its column on its own, even when the read-only list is empty.
  ds->FieldByName("SUMMA")->SetReadOnly(true);
  EXPECT_EQ(ReadOnlyColumns(), "wwR");
  ds->FieldByName("SUMMA")->SetReadOnly(false);
  // When the source denies editing, every column is read-only, whatever the list says.
  source->SetEditAction(new TAction(&owner));
  static_cast<TAction*>(source->EditAction())->SetEnabled(false);
  EXPECT_EQ(ReadOnlyColumns(), "RRR") << "a grid that may not edit has only read-only columns";
}

TEST_F(GridRights, AccessWalkLocksColumnsHidesFieldsAndTheGrid) {
  TOrvAccessObjects access;
  TTestChecker checker(&access);
  EXPECT_EQ(grid->GetAccessID(), -300200);
  // No entry for the grid: it stays visible and keeps its columns.
  grid->ApplyAccess();
  EXPECT_EQ(grid->AccessIdent(), "Оплаты") << "the caption path, kept from the first walk";
  EXPECT_TRUE(grid->Visible());
  EXPECT_EQ(ReadOnlyColumns(), "www");

  // The arguments are form, operation, allowed, entry id, parent id, access id and ident. Entry 1
  // is the grid's view entry. Entries 2 and 3 are its children, with idents of the form
  // caption@field. Denied edit on SUMMA locks that column; denied view on NAME removes its column.
  TOrvAccessEntry* entry = access.AddEntry(210, opView, true, 1, 0, -300200, "Оплаты");
  access.AddEntry(210, opEdit, false, 2, 1, 0, "SUMMA@SUMMA");
  access.AddEntry(210, opView, false, 3, 1, 0, "NAME@NAME");
  grid->ApplyAccess();
  QStringList names;
  for (int i = 0; i < grid->Columns()->Count(); ++i) names << grid->Column(i)->FieldName();
  EXPECT_EQ(names, (QStringList{"ID", "SUMMA"})) << "the denied field is hidden";
  EXPECT_EQ(ReadOnlyColumns(), "wR") << "the denied column is locked";
  EXPECT_TRUE(grid->Visible());
  // An entry that allows editing clears the lock set before.
  access.AddEntry(210, opEdit, true, 4, 1, 0, "ID@ID");
  access.Entry(1)->Allowed = true;
  grid->ApplyAccess();
  EXPECT_EQ(ReadOnlyColumns(), "ww");
  // A grid denied view is hidden; deleting follows the registry's delete entry.
  EXPECT_TRUE(grid->CanDelete());
  // No ApplyAccess runs before this check, so CanDelete reads the registry's delete entry at the
  // time it is called.
  access.AddEntry(210, TOrvCustomDBGrid::OpDeleteAccess, false, 5, 0, -300200, "Оплаты");
  EXPECT_FALSE(grid->CanDelete());
  // The pointer AddEntry returned is changed in place, and the next walk reads the new value.
  entry->Allowed = false;
  grid->ApplyAccess();
  EXPECT_FALSE(grid->Visible());
  // Once named, the grid keeps its name.
  grid->SetAccessIdent("Другое");
  EXPECT_EQ(grid->AccessIdent(), "Оплаты");
}

// Over a described list the walk hides a denied field through its description's mark, and
// the list's reset of its field views brings it back.
class GridAccessDemo : public dbgridtest::DemoList {};

TEST_F(GridAccessDemo, DeniedFieldIsMarkedHiddenAndShownAgainAfterAReset) {
  Open(QStringLiteral("справочник_организации"));
  // The form belongs to the fixture's owner, so it and the grid are freed with the list.
  auto* form = new TGridClientForm(owner.get());
  TFDBGrid* g = dbgridtest::GridOver(form, source);
  const auto columns = [g] {
    QStringList names;
    for (int i = 0; i < g->Columns()->Count(); ++i) names << g->Column(i)->FieldName();
    return names;
  };
  ASSERT_TRUE(columns().contains("INN"));
  TPropDesc* inn = orvdblists::FieldPropDesc(list->FieldByName("INN"));
  ASSERT_NE(inn, nullptr);
  // The column's ident is its default caption, '@' and the field name, the same form as
  // "SUMMA@SUMMA" above.
  QString innColumn;
  for (int i = 0; i < g->Columns()->Count(); ++i)
    if (g->Column(i)->FieldName() == "INN")
      innColumn = g->Column(i)->GetDefaultCaption() + "@INN";

  TOrvAccessObjects access;
  TTestChecker checker(&access);
  access.AddEntry(210, opView, true, 1, 0, -300200, "Организации");
  access.AddEntry(210, opView, false, 2, 1, 0, innColumn);
  g->SetAccessIdent("Организации");  // the first name runs the walk
  // The denied field is hidden through the mark on its description, not only by dropping the
  // column.
  EXPECT_TRUE(inn->ControlFlag);
  EXPECT_FALSE(columns().contains("INN"));
  EXPECT_TRUE(columns().contains("NAME"));

  // Resetting clears the mark, but the column comes back only once the grid lays out its columns
  // again.
  list->ResetFieldViews();
  EXPECT_FALSE(inn->ControlFlag);
  g->RelayoutColumns();
  EXPECT_TRUE(columns().contains("INN"));
}

}  // namespace
