// The run-time designer over live objects: value texts by property kind, editing through the
// property grid, the tree with its expansion budget, and the windows it opens.
#include "platform/classes/collection.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/buttons.h"
#include "platform/ui/grids.h"
#include "platform/ui/labels.h"
#include "platform/ui/treeviews.h"
#include "screens/designer_roots.h"
#include "screens/root_form.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

// Ordinals run dsLight 0, dsDark 1, dsBlack 2, so writing "2" gives dsBlack while "3" and "-1"
// fall outside the type; in the set TDsgnShades each member is one bit, so the mask 5 (binary 101)
// holds dsLight and dsBlack and 8 (bit 3) holds nothing the type has.
ORV_ENUM(TDsgnShade, dsLight, dsDark, dsBlack)
ORV_SET(TDsgnShades, TDsgnShade)

class TDsgnNote : public TCollectionItem {
  ORV_CLASS(TDsgnNote, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  QString Text;

 protected:
  // The designer tree shows this after the class name, as in "TDsgnNote // первая".
  QString GetDisplayName() const override { return Text; }
};

// A component with one published property of each kind the designer tells apart.
class TDsgnSample : public TComponent {
  ORV_CLASS(TDsgnSample, TComponent)
  explicit TDsgnSample(TComponent* owner)
      : TComponent(owner),
        Notes(new TCollection(TDsgnNote::StaticClass())),
        Empty(new TCollection(TDsgnNote::StaticClass())) {}
  // The sample frees both collections it made in its constructor.
  ~TDsgnSample() override {
    Notes->Free();
    Empty->Free();
  }
  // Read back doubled through the computed Twice property, so Twice reads 14 here.
  int Count = 7;
  bool Flag = true;
  TDsgnShade Shade = dsDark;
  TDsgnShades Shades;
  // Shown grouped with two decimals as "1 234.50" but edited as the plain "1234.5".
  double Ratio = 1234.5;
  QString Title = QStringLiteral("Счёт");
  QChar Letter = QLatin1Char('x');
  // Larger than a 32-bit integer, so its texts check 64-bit handling.
  qint64 Big = 5000000000;
  TNotifyEvent OnPing;
  TComponent* Link = nullptr;
  TCollection* Notes;
  // Stays without items, so the tree gives it no node while Notes, which has one, gets one.
  TCollection* Empty;
  // Reached only through the write-only Hidden property, so a test can see that a write landed.
  int hidden = 0;
  void SetHidden(int v) { hidden = v; }
  void Ping(TObject*) {}
};

ORV_DESCRIBE(TDsgnNote) { c.Prop("Text", &TDsgnNote::Text); }

// Twice has only a getter, so WritePropText leaves it alone; Hidden has only a setter, so its
// value text is "Write Only !!! (Integer)".
ORV_DESCRIBE(TDsgnSample) {
  c.Prop("Count", &TDsgnSample::Count);
  c.Prop("Flag", &TDsgnSample::Flag);
  c.Prop("Shade", &TDsgnSample::Shade);
  c.Prop("Shades", &TDsgnSample::Shades);
  c.Prop("Ratio", &TDsgnSample::Ratio);
  c.Prop("Title", &TDsgnSample::Title);
  c.Prop("Letter", &TDsgnSample::Letter);
  c.Prop("Big", &TDsgnSample::Big);
  c.Prop("OnPing", &TDsgnSample::OnPing);
  c.Prop("Link", &TDsgnSample::Link);
  c.Prop("Notes", &TDsgnSample::Notes);
  c.Prop("Empty", &TDsgnSample::Empty);
  c.Prop("Twice", [](const TDsgnSample* s) { return s->Count * 2; });
  c.WriteOnly<int>("Hidden", &TDsgnSample::SetHidden);
  c.Method("Ping", &TDsgnSample::Ping);
}

namespace {

using orvdsgnf::PropEditText;
using orvdsgnf::PropValueText;
using orvdsgnf::WritePropText;

// Every name passed here is ASCII, so Latin-1 conversion is enough.
const TPropInfo* Prop(const TObject* o, const char* name) {
  return FindPropInfo(o, QString::fromLatin1(name));
}

class Designer : public ::testing::Test {
 protected:
  // The handle lets TearDown tell whether a test already freed the sample; the one note gives
  // Notes an item with the text the tree and grids show.
  void SetUp() override {
    sample = new TDsgnSample(nullptr);
    handle_ = sample->ObjectHandle();
    sample->SetName(QStringLiteral("Sample"));
    auto* note = static_cast<TDsgnNote*>(sample->Notes->Add());
    note->Text = QStringLiteral("первая");
  }
  // One test installs a modal driver, so it is cleared here to keep later tests from reaching it.
  void TearDown() override {
    if (TObject::IsLiveHandle(handle_)) sample->Free();
    Application->SetModalDriver(nullptr);
  }
  // A designer form of the class over the root, shown (the tree built).
  TOrvSysDesignerForm* Open(TClass cls, TObject* root) {
    // The root is set before Show, so the tree built on showing covers that object.
    auto* form = static_cast<TOrvSysDesignerForm*>(Application->CreateForm(cls));
    form->SetRootObject(root);
    form->Show();
    return form;
  }
  // A null parent lists the top-level nodes; otherwise the direct children of parent.
  static QStringList Texts(const TTreeNode* parent, const TTreeView* tree) {
    QStringList texts;
    if (parent == nullptr)
      for (const TTreeNode* node : tree->Items()->Roots()) texts << node->Text();
    else
      for (int i = 0; i < parent->Count(); ++i) texts << parent->Item(i)->Text();
    return texts;
  }
  // Each row becomes "name=value" from columns 0 and 1, including the header row 0.
  static QStringList Rows(const TStringGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->RowCount(); ++r)
      rows << grid->Cells(0, r) + QLatin1Char('=') + grid->Cells(1, r);
    return rows;
  }

  // The tests need the client's application and windows but no server.
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  TDsgnSample* sample = nullptr;
  qint64 handle_ = 0;
};

TEST_F(Designer, ValueAndEditTextsFollowThePropertyKind) {
  sample->OnPing.Bind<&TDsgnSample::Ping>(sample);
  const struct {
    const char* prop;
    const char* shown;
    const char* edited;
  } cases[] = {
      {"Count", "7", "7"},
      {"Flag", "1", "1"},
      {"Shade", "dsDark", "1"},  // an enumeration shows its name, is edited by number
      {"Shades", "(TDsgnShades)", ""},
      {"Ratio", "1 234.50", "1234.5"},
      {"Title", "'Счёт'", "Счёт"},
      {"Letter", "x", "x"},
      {"Big", "5000000000", "5000000000"},
      {"OnPing", "(TNotifyEvent) <> nil", ""},
      {"Link", "(TComponent) = nil", ""},
      {"Notes", "(TCollection)", ""},
      {"Hidden", "Write Only !!! (Integer)", ""},
  };
  // Each property's text is checked in both forms: the grid display and the editor's starting
  // text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prop);
    EXPECT_EQ(PropValueText(sample, Prop(sample, c.prop)), QString::fromUtf8(c.shown));
    EXPECT_EQ(PropEditText(sample, Prop(sample, c.prop)), QString::fromUtf8(c.edited));
  }
  // With the handler unbound the text switches from "<> nil" to "= nil".
  sample->OnPing = TNotifyEvent();
  EXPECT_EQ(PropValueText(sample, Prop(sample, "OnPing")), "(TNotifyEvent) = nil");
}

TEST_F(Designer, WritingTakesSimpleKindsAndRefusesOrdinalsOutsideTheirType) {
  WritePropText(sample, Prop(sample, "Shade"), "2");
  WritePropText(sample, Prop(sample, "Ratio"), "0.25");
  WritePropText(sample, Prop(sample, "Title"), "Акт");
  // Only the first character of a longer text is kept: "qz" stores 'q'.
  WritePropText(sample, Prop(sample, "Letter"), "qz");
  WritePropText(sample, Prop(sample, "Flag"), "0");
  // 5 is the mask 101, setting dsLight and dsBlack as checked below.
  WritePropText(sample, Prop(sample, "Shades"), "5");
  WritePropText(sample, Prop(sample, "Twice"), "99");  // read-only: left alone
  WritePropText(sample, Prop(sample, "Hidden"), "3");
  EXPECT_EQ(sample->Shade, dsBlack);
  EXPECT_EQ(sample->Ratio, 0.25);
  EXPECT_EQ(sample->Title, "Акт");
  EXPECT_EQ(sample->Letter, QLatin1Char('q'));
  EXPECT_FALSE(sample->Flag);
  EXPECT_TRUE(sample->Shades.Contains(dsLight) && sample->Shades.Contains(dsBlack));
  EXPECT_EQ(sample->hidden, 3);
  // Malformed numbers and ordinals the type cannot hold take the conversion error path, and
  // the property keeps its value.
  for (const auto& [prop, text] : std::vector<std::pair<const char*, const char*>>{
           {"Shade", "3"}, {"Shade", "-1"}, {"Flag", "2"}, {"Shades", "8"},
           {"Count", "sieben"}, {"Ratio", "1,5x"}}) {
    // The property name and text appear in any failure, so a failing case can be told apart.
    SCOPED_TRACE(std::string(prop) + "=" + text);
    EXPECT_THROW(WritePropText(sample, Prop(sample, prop), QString::fromUtf8(text)),
                 EConvertError);
  }
  // The failed writes above leave the values from the successful writes before them.
  EXPECT_EQ(sample->Shade, dsBlack);
  EXPECT_FALSE(sample->Flag);
}

TEST_F(Designer, TheTreeBuildsOneLevelAndEachExpansionOneMore) {
  auto* inner = new TDsgnSample(sample);
  inner->SetName(QStringLiteral("Inner"));
  (new TDsgnSample(inner))->SetName(QStringLiteral("Deep"));
  TOrvSysDesignerForm* form = Open(TOrvSysDesignerForm::StaticClass(), sample);
  TTreeView* tree = form->OrvAppTreeView;
  // The sample itself is the single root node.
  ASSERT_EQ(Texts(nullptr, tree).size(), 1);
  TTreeNode* root = tree->Items()->Item(0);
  // The collection property with items gets a node, the empty one none.
  EXPECT_EQ(Texts(root, tree), (QStringList{"Notes", "TDsgnSample: Inner"}));
  TTreeNode* innerNode = root->Item(1);
  TTreeNode* notes = root->Item(0);
  // Children of the root's children are not built until the root is expanded.
  EXPECT_EQ(innerNode->Count(), 0);
  EXPECT_EQ(notes->Count(), 0);
  // Expanding the root builds one more level: Inner gets Deep and Notes gets its note.
  root->Expand(false);
  EXPECT_EQ(Texts(innerNode, tree), QStringList{"TDsgnSample: Deep"});
  EXPECT_EQ(Texts(notes, tree), QStringList{"TDsgnNote // первая"});
  EXPECT_EQ(innerNode->Item(0)->Count(), 0);  // only once Inner is expanded in turn
  innerNode->Expand(false);
  // Collapsing drops the deeper level again, so Inner's children are gone until the next expansion
  // rebuilds them.
  root->Collapse(false);
  EXPECT_EQ(innerNode->Count(), 0);
  root->Expand(false);
  EXPECT_EQ(Texts(innerNode, tree), QStringList{"TDsgnSample: Deep"});
  form->Free();
}

TEST_F(Designer, WithoutARootTheClientsDesignerShowsFiveRoots) {
  TOrvSysDesignerForm* base = Open(TOrvSysDesignerForm::StaticClass(), nullptr);
  // The base designer with no root still shows one top-level node.
  EXPECT_EQ(Texts(nullptr, base->OrvAppTreeView).size(), 1);
  base->Free();
  TOrvSysDesignerForm* full = Open(TOrvDesignerForm::StaticClass(), nullptr);
  const QStringList roots = Texts(nullptr, full->OrvAppTreeView);
  ASSERT_EQ(roots.size(), 5) << roots.join('|').toStdString();
  // TOrvDesignerForm with no root shows the client's five roots, the application first.
  EXPECT_TRUE(roots[0].startsWith("TApplication"));
  EXPECT_EQ(roots[3], QString::fromUtf8("TOrvAliasList: OrvAliases // Список алиасов ORV"));
  full->Free();
}

TEST_F(Designer, SelectingANodeSortsItsPropertiesIntoTheThreeGrids) {
  sample->OnPing.Bind<&TDsgnSample::Ping>(sample);
  TOrvSysDesignerForm* form = Open(TOrvSysDesignerForm::StaticClass(), sample);
  TTreeNode* root = form->OrvAppTreeView->Items()->Item(0);
  form->OrvAppTreeView->SetSelected(root);
  // The path label names the selected node followed by " ... ".
  EXPECT_EQ(form->OrvAppPath->Caption(), "TDsgnSample: Sample ... ");
  const QStringList props = Rows(form->PropGrid);
  // The first row of each grid is the object's name with its class.
  EXPECT_EQ(props.first(), "Sample=(TDsgnSample)");
  EXPECT_TRUE(props.contains("Shade=dsDark"));
  EXPECT_TRUE(props.contains("Title='Счёт'"));
  // Events go to the method grid, after the same header row.
  EXPECT_EQ(Rows(form->MethodGrid), (QStringList{"Sample=(TDsgnSample)",
                                                 "OnPing=(TNotifyEvent) <> nil"}));
  const QStringList other = Rows(form->UnknownGrid);
  // An object-valued property lands in the grid for other kinds, not with the simple values.
  EXPECT_TRUE(other.contains("Link=(TComponent) = nil"));
  EXPECT_TRUE(props.contains("Hidden=Write Only !!! (Integer)"));
  EXPECT_EQ(form->PropGrid->FixedRows(), 1);
  // The value column is twice as wide as the name column.
  EXPECT_EQ(form->PropGrid->ColWidths(1), 2 * form->PropGrid->ColWidths(0));
  // A collection item is not a component: no name in the header.
  form->OrvAppTreeView->SetSelected(root->Item(0));
  // The note nodes exist only after the root is expanded, so selection of the note comes after it.
  root->Expand(false);
  form->OrvAppTreeView->SetSelected(root->Item(0)->Item(0));
  EXPECT_EQ(Rows(form->PropGrid), (QStringList{"=(TDsgnNote)", "Text='первая'"}));
  form->Free();
}

TEST_F(Designer, EnterWritesTheEditedTextAndEscapeShowsThePropertyAgain) {
  TOrvSysDesignerForm* form = Open(TOrvSysDesignerForm::StaticClass(), sample);
  form->OrvAppTreeView->SetSelected(form->OrvAppTreeView->Items()->Item(0));
  TStringGrid* grid = form->PropGrid;
  const int row = Rows(grid).indexOf("Shade=dsDark");
  // Row 0 is the header, so a property row is always above 0.
  ASSERT_GT(row, 0);
  grid->FocusCell(1, row, true);
  grid->ShowEditor();
  // The editor starts from the edit text, for an enumeration its ordinal.
  EXPECT_EQ(grid->EditorText(), "1");
  grid->EditorTextChanged(QStringLiteral("0"));
  grid->DispatchKeyDown(VK_RETURN, TShiftState());
  EXPECT_EQ(sample->Shade, dsLight);
  EXPECT_EQ(grid->Cells(1, row), "dsLight");
  // A value the enumeration cannot hold reaches the error handler; nothing is written.
  grid->ShowEditor();
  grid->EditorTextChanged(QStringLiteral("9"));
  // Enter with an out-of-range ordinal throws, and the value stays dsLight.
  EXPECT_THROW(grid->DispatchKeyDown(VK_RETURN, TShiftState()), EConvertError);
  EXPECT_EQ(sample->Shade, dsLight);
  // Escape drops the edit and the cell shows the stored value again.
  grid->DispatchKeyDown(VK_ESCAPE, TShiftState());
  EXPECT_EQ(grid->Cells(1, row), "dsLight");
  form->Free();
}

TEST_F(Designer, AnObjectRowOpensAModalDesignerOnThatObject) {
  auto* other = new TDsgnSample(nullptr);
  other->SetName(QStringLiteral("Other"));
  sample->Link = other;
  TOrvSysDesignerForm* form = Open(TOrvSysDesignerForm::StaticClass(), sample);
  form->OrvAppTreeView->SetSelected(form->OrvAppTreeView->Items()->Item(0));
  // With Link set, the row reads "(TComponent)" without the "= nil" it shows when empty.
  const int row = Rows(form->UnknownGrid).indexOf("Link=(TComponent)");
  ASSERT_GT(row, 0);
  QStringList seen;
  // The driver runs in place of a modal loop: it records what the opened designer shows and closes
  // it.
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* d = static_cast<TOrvSysDesignerForm*>(f);
    seen << d->Caption() << d->OrvAppTreeView->Items()->Item(0)->Text();
    EXPECT_EQ(d->WindowState(), wsMaximized);
    d->Close();
  });
  form->UnknownGrid->FocusCell(1, row, true);
  // Double-clicking the focused object row opens a designer rooted at the linked object, captioned
  // with the property and its class.
  form->UnknownGrid->OnDblClick(form->UnknownGrid);
  EXPECT_EQ(seen, (QStringList{"Link(TComponent)", "TDsgnSample: Other"}));
  form->Free();
  other->Free();
}

TEST_F(Designer, TheFormsPopupOpensTheDesignersAndAFreedObjectShowsNothing) {
  // The popup's designer is the full TOrvDesignerForm, shown at the screen's top-left corner.
  TOrvSysDesignerForm* left = orvdsgnf::OpenDesigner(sample);
  EXPECT_TRUE(left->Visible());
  EXPECT_EQ(left->Left(), 0);
  EXPECT_EQ(left->Top(), 0);
  EXPECT_EQ(left->ClassType(), TOrvDesignerForm::StaticClass());
  TTreeNode* root = left->OrvAppTreeView->Items()->Item(0);
  left->OrvAppTreeView->SetSelected(root);
  // The picture, for a look (ORV_TEST_SHOTS keeps it).
  const QString png = qEnvironmentVariable("ORV_TEST_SHOTS", testsupport::TempFolder()) +
                      QStringLiteral("/designer.png");
  // The image file is written under ORV_TEST_SHOTS when set, else the temp folder.
  left->RenderToPng(png);
  EXPECT_FALSE(QImage(png).isNull());
  // Freeing the sample here makes TearDown skip it, since its handle is no longer live.
  sample->Free();
  // Clearing the selection first makes the next selection of the same node a real change.
  left->OrvAppTreeView->SetSelected(nullptr);
  left->OrvAppTreeView->SetSelected(root);  // the object is gone: empty grids, no crash
  EXPECT_EQ(Rows(left->PropGrid), QStringList{"="});
  const qint64 handle = left->ObjectHandle();
  // Closing frees the form, which the handle check below sees after the queued events run.
  left->Close();  // its close action frees it
  client.Drain();
  EXPECT_FALSE(TObject::IsLiveHandle(handle));
}

}  // namespace
