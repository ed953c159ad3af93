// Panels, group boxes, splitters and the ordered panel.
#include "controls/group_boxes.h"
#include "controls/script_panels.h"
#include "controls/collapsible_splitter.h"
#include "controls/aligned_panel.h"

#include "db/interfaces.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/data/memdataset.h"
#include "core/root_environment.h"
#include "platform/ui/forms.h"
#include "support/test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A list dataset with an applied filter.
class TFilteredData : public TMemDataSet, public IListFilter {
  // Joins a memory dataset with the list filter interface so that the filter group box can get a
  // filter text from its dataset. Filter is a plain field that the test sets directly.
  ORV_CLASS(TFilteredData, TMemDataSet)
  explicit TFilteredData(TComponent* owner) : TMemDataSet(owner) {}
  QString GetFilterText() override { return Filter; }
  void SetFilterText(const QString& text) override { Filter = text; }
  QString Filter;
};

// A form that keeps a panel list, as the base form does.
class TPanelForm : public TForm, public IOrvPanelList {
  // The form forwards Add, Remove, Get and Count of IOrvPanelList to its own TOrvPanelList. The
  // panel tests below read the form's list through these calls.
  ORV_CLASS(TPanelForm, TForm)
  explicit TPanelForm(TComponent* owner) : TForm(owner) {}
  void Add(TOrvPanel* p) override { list.Add(p); }
  void Remove(TOrvPanel* p) override { list.Remove(p); }
  TOrvPanel* Get(int i) override { return list.Get(i); }
  int Count() override { return list.Count(); }
  TOrvPanelList list;
};

}  // namespace

// Records in each test class's description which interface it implements.
ORV_DESCRIBE(TFilteredData) { c.Implements<IListFilter>(); }
ORV_DESCRIBE(TPanelForm) { c.Implements<IOrvPanelList>(); }

namespace {

TEST(FilterGroupBox, CaptionShowsCountAndFilterOfAnOpenDataset) {
  TForm form(nullptr);
  auto* ds = new TFilteredData(&form);
  ds->FieldDefs().Add("ID", ftInteger);
  // The field exists before the dataset is created, so the box first meets a closed dataset and
  // shows only its caption.
  ds->FieldDefs().Items(0)->CreateField(ds);
  auto* source = new TDataSource(&form);
  source->SetDataSet(ds);
  auto* box = new TOrvFilterGroupBox(&form);
  box->SetCaption(S("Документы"));
  box->SetDataSource(source);
  EXPECT_EQ(box->Caption(), S("Документы")) << "a closed dataset: the plain caption";
  // The filter text is set while the dataset is still closed. The cases below then read three open
  // records.
  ds->Filter = S("Сумма > 10");
  ds->CreateDataSet();
  for (int id : {1, 2, 3}) ds->AppendRecord({id});
  struct Case {
    bool count, filter;
    const char* want;
  };
  // The count follows the caption as " [3]" and the filter comes after two blanks. Each flag drops
  // only its own part, so all four combinations are checked.
  const Case cases[] = {{true, true, "Документы [3]  Сумма > 10"},
                        {true, false, "Документы [3]"},
                        {false, true, "Документы  Сумма > 10"},
                        {false, false, "Документы"}};
  for (const Case& c : cases) {
    box->SetRecCountVisible(c.count);
    box->SetFilterVisible(c.filter);
    EXPECT_EQ(box->Caption(), S(c.want));
  }
  box->SetRecCountVisible(true);
  box->SetFilterVisible(true);
  // Deleting the current record must bring the count down to 2 while both flags stay on.
  // PlainCaption keeps the bare text throughout.
  ds->Delete();
  EXPECT_EQ(box->Caption(), S("Документы [2]  Сумма > 10"));
  EXPECT_EQ(box->PlainCaption(), S("Документы"));
  box->SetCaption("&");
  EXPECT_EQ(box->Caption(), "") << "'&' shows nothing, also over an open dataset";
  // The dataset is closed before the new caption, so the box falls back to the plain text.
  ds->Close();
  box->SetCaption(S("Счета"));
  EXPECT_EQ(box->Caption(), S("Счета"));
  // Once the source is freed, the box must report no data source.
  delete source;
  EXPECT_EQ(box->DataSource(), nullptr);
  // A plain group box made without an owner has a border width of 1.
  EXPECT_EQ(TOrvGroupBox(nullptr).BorderWidth(), 1);
}

// The caption as the box draws it follows the records as they come and go.
TEST(FilterGroupBox, TheDrawnCaptionFollowsTheRecordCount) {
  // The caption is read from the painted output rather than from Caption(). This checks that an
  // append and a close change what is drawn.
  TForm form(nullptr);
  auto* ds = new TMemDataSet(&form);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->CreateDataSet();
  for (int id : {1, 2, 3}) ds->AppendRecord({id});
  auto* source = new TDataSource(&form);
  source->SetDataSet(ds);
  auto* box = new TOrvFilterGroupBox(&form);
  box->SetParent(&form);
  box->SetCaption(S("Документы"));
  box->SetDataSource(source);
  form.Show();
  // Each call paints afresh into a recording canvas and joins its calls with '|'. The checks look
  // for the quoted caption among them.
  auto shown = [&] {
    TRecordingCanvas c;
    box->PaintTo(c);
    return c.Calls.join("|");
  };
  EXPECT_TRUE(shown().contains(S("'Документы [3]'"))) << shown().toStdString();
  ds->AppendRecord({4});
  EXPECT_TRUE(shown().contains(S("'Документы [4]'"))) << shown().toStdString();
  ds->Close();
  EXPECT_TRUE(shown().contains(S("'Документы'"))) << shown().toStdString();
}

// A 400x300 form: a 100-high top panel, a 4-high splitter under it, a client panel below.
struct SplitForm {
  // The top panel's height is set before its alignment, so it takes the first 100 pixels. The
  // splitter's Top of 150 lies below that, so top alignment places it right under the panel at
  // 100. The client panel fills the remaining 300 - 100 - 4 = 196.
  SplitForm() : form(nullptr) {
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    top = new TPanel(&form);
    top->SetParent(&form);
    top->SetHeight(100);
    top->SetAlign(alTop);
    split = new TOrvSplitter(&form);
    split->SetParent(&form);
    split->SetTop(150);
    split->SetAlign(alTop);
    split->SetHeight(4);
    client = new TPanel(&form);
    client->SetParent(&form);
    client->SetAlign(alClient);
  }
  TForm form;
  TPanel* top;
  TOrvSplitter* split;
  TPanel* client;
};

TEST(OrvSplitter, GripsCollapseAndRestore) {
  SplitForm f;
  TPanel* top = f.top;
  TOrvSplitter* split = f.split;
  TPanel* client = f.client;
  ASSERT_EQ(split->Top(), 100);
  const int b = split->Height();
  ASSERT_EQ(b, 4);
  ASSERT_EQ(split->Width(), 400);
  // The first grip: collapse to the start, then restore.
  split->GripClick(2);
  // A click at x = 2 lies on the first grip. It remembers the splitter's centre, 100 + 4 / 2 =
  // 102. A second click there restores Top 100 and clears the remembered place to 0.
  EXPECT_EQ(top->Height(), 0);
  EXPECT_EQ(split->Top(), 0);
  EXPECT_EQ(split->Remembered(), 100 + b / 2);
  split->GripClick(2);
  EXPECT_EQ(split->Top(), 100);
  EXPECT_EQ(split->Remembered(), 0);
  // The second grip: collapse to the far end; in between restores.
  split->GripClick(split->Width() - 2);
  // A click two pixels from the far end, at x = 398, collapses the client panel and leaves the
  // splitter at 300 - 4 = 296. The click at x = 200 between the grips then restores Top 100 from
  // the remembered place.
  EXPECT_EQ(client->Height(), 0);
  EXPECT_EQ(split->Top(), 300 - b);
  split->GripClick(200);
  EXPECT_EQ(split->Top(), 100);
  // A click between the grips without a remembered place changes nothing.
  split->GripClick(200);
  EXPECT_EQ(split->Top(), 100);
  EXPECT_EQ(split->MinSize(), 30) << "the minimum size is back after each move";
}

// What a user does: clicks on the grips and a drag between them.
TEST(OrvSplitter, TheMouseCollapsesRestoresAndDrags) {
  SplitForm f;
  TForm& form = f.form;
  TPanel* top = f.top;
  TOrvSplitter* split = f.split;
  form.Show();
  QWidget* w = split->Widget();
  ASSERT_NE(w, nullptr);
  // The clicks go to the real widget at (2, 2) on the first grip. Processing events carries the
  // new height to the panel's Qt widget as well, which the second check reads.
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  QApplication::processEvents();
  EXPECT_EQ(top->Height(), 0);
  EXPECT_EQ(top->Widget()->height(), 0);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  QApplication::processEvents();
  EXPECT_EQ(top->Height(), 100);
  EXPECT_EQ(top->Widget()->height(), 100);
  // A drag between the grips moves the split as any splitter's does.
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 2));
  // The move event is built by hand so that it carries the held left button. The drag goes 20
  // pixels down, from y = 2 to y = 22, which grows the top panel from 100 to 120.
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 22), w->mapToGlobal(QPointF(200, 22)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 22));
  QApplication::processEvents();
  EXPECT_EQ(top->Height(), 120);
}

TEST(OrvSplitter, GripTrianglesAreDrawn) {
  // A splitter with no parent, 200 wide and 5 high and aligned to the top, is enough to paint. The
  // recording canvas must show exactly two polygons, one per grip.
  TOrvSplitter split(nullptr);
  split.SetBounds(0, 0, 200, 5);
  split.SetAlign(alTop);
  TRecordingCanvas canvas;
  split.PaintTo(canvas);
  EXPECT_EQ(canvas.Calls.filter("Polygon").size(), 2) << canvas.Calls.join("|").toStdString();
}

TEST(SplitterPanel, MakesItsSplitterAndKeepsItsSizeAcrossHiding) {
  TForm form(nullptr);
  form.SetClientWidth(400);
  form.SetClientHeight(300);
  // The panel gets only an owner, yet it is expected to place itself on that owner and start 2
  // wide. After the width and alignment are set, it holds a splitter with the same owner and
  // alignment, 4 wide, at the panel's right edge x = 120.
  auto* panel = new TSplitterPanel(&form);
  EXPECT_EQ(panel->Parent(), &form) << "placed on its owner";
  EXPECT_EQ(panel->Width(), 2);
  panel->SetWidth(120);
  panel->SetAlign(alLeft);
  ASSERT_NE(panel->Splitter(), nullptr);
  TSplitter* split = panel->Splitter();
  EXPECT_EQ(split->Owner(), &form);
  EXPECT_EQ(split->Align(), alLeft);
  EXPECT_EQ(split->Width(), 4);
  EXPECT_EQ(split->Left(), 120) << "right of the panel";
  // Hiding shrinks the panel to width 1 and hides the splitter. Showing it again restores the
  // remembered 120 and shows the splitter.
  panel->SetVisible(false);
  EXPECT_EQ(panel->Width(), 1);
  EXPECT_FALSE(split->Visible());
  panel->SetVisible(true);
  EXPECT_EQ(panel->Width(), 120);
  EXPECT_TRUE(split->Visible());
  // The splitter is freed from outside the panel, and Splitter must then answer null.
  delete split;
  EXPECT_EQ(panel->Splitter(), nullptr);
}

TEST(PanelGrad, KeepsTheFirstOrderOfEachSide) {
  TForm form(nullptr);
  form.SetClientWidth(300);
  form.SetClientHeight(300);
  // Filled as a stored form fills it: no alignment before every child is there.
  auto* grad = new TPanelGrad(&form);
  // Alignment is disabled before any child arrives, so the panel first aligns all its children
  // together on EnableAlign, ordered by their stored places.
  grad->DisableAlign();
  grad->SetParent(&form);
  grad->SetBounds(0, 0, 300, 300);
  grad->SetBevelOuter(bvNone);
  std::vector<TPanel*> tops;
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPanel(&form);
    p->SetParent(grad);
    p->SetBounds(0, i * 40, 100, 30);
    p->SetAlign(alTop);
    tops.push_back(p);
  }
  auto* right1 = new TPanel(&form);
  right1->SetParent(grad);
  right1->SetBounds(250, 200, 50, 50);
  right1->SetAlign(alRight);
  auto* right2 = new TPanel(&form);
  right2->SetParent(grad);
  right2->SetBounds(200, 200, 40, 50);
  right2->SetAlign(alRight);
  grad->EnableAlign();
  // The tops stack at 0, 30 and 60 from their stored Tops of 0, 40 and 80. The right panels keep
  // their stored order: right1 stays at the edge at 250, and right2, 40 wide, lies next to it at
  // 300 - 50 - 40 = 210.
  EXPECT_EQ(tops[0]->Top(), 0);
  EXPECT_EQ(tops[1]->Top(), 30);
  EXPECT_EQ(tops[2]->Top(), 60);
  EXPECT_EQ(right1->Left(), 250);
  EXPECT_EQ(right2->Left(), 210);
  // Moved to the top, resized or shown again: each keeps its first place.
  tops[2]->SetTop(0);
  // Moving the third top to 0 does not move it ahead of the others; it returns to 60. Growing the
  // first top to 50 shifts the others to 50 and 80. Hiding and showing the second top puts it back
  // at 50.
  EXPECT_EQ(tops[2]->Top(), 60);
  tops[0]->SetHeight(50);
  EXPECT_EQ(tops[1]->Top(), 50);
  EXPECT_EQ(tops[2]->Top(), 80);
  tops[1]->SetVisible(false);
  tops[1]->SetVisible(true);
  EXPECT_EQ(tops[1]->Top(), 50);
  // Moving right2 past right1 does not swap their places.
  right2->SetLeft(290);
  EXPECT_EQ(right1->Left(), 250) << "the later one of the right side lies nearer the edge";
}

TEST(PanelGrad, HotColoursAndShiftColor) {
  // With no setup, Color1 equals Color, the density is 50 percent, and both saved widths are -1.
  // Turning on ResizeParent records the panel's own width of 80. The parent width stays at -1 on
  // this panel, which has no parent.
  TPanelGrad grad(nullptr);
  EXPECT_EQ(grad.Color1(), grad.Color());
  EXPECT_EQ(grad.GradDensityPercent(), 50);
  EXPECT_EQ(grad.SaveSelfWidth(), -1);
  grad.SetBounds(0, 0, 80, 20);
  grad.SetResizeParent(true);
  EXPECT_EQ(grad.SaveSelfWidth(), 80);
  EXPECT_EQ(grad.SaveParentWidth(), -1);
  const TColor normal = grad.Color();
  grad.SetHotColor(clRed);
  grad.EnterHot();
  EXPECT_EQ(grad.Color(), clRed);
  struct TVeto : TObject {
    bool Allow = false;
    int States = 0;
    // Adds each state the panel reports and answers with Allow. The first mouse leave is vetoed,
    // so the panel stays hot and red. The second leave is allowed and restores the normal colour
    // while keeping HotColor. The states add up to 2 over the two leaves.
    void Hot(TObject*, int state, bool& allow) {
      States += state;
      allow = Allow;
    }
  } veto;
  grad.OnHot.Bind<&TVeto::Hot>(&veto);
  grad.Perform(CM_MOUSELEAVE);
  EXPECT_TRUE(grad.Hot());
  EXPECT_EQ(grad.Color(), clRed);
  veto.Allow = true;
  grad.Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(grad.Hot());
  EXPECT_EQ(grad.Color(), normal);
  EXPECT_EQ(grad.HotColor(), clRed);
  EXPECT_EQ(veto.States, 2);

  // Each channel is shifted by the amount and clamped to 0..255. So 250 + 10 gives 255, and 10 -
  // 20 gives 0.
  EXPECT_EQ(ShiftColor(RGB(10, 250, 128), 10), RGB(20, 255, 138));
  EXPECT_EQ(ShiftColor(RGB(10, 250, 128), -20), RGB(0, 230, 108));
}

TEST(OrvPanel, LeavesItsFormsListWhenFreedOrItsContentGoes) {
  TPanelForm form(nullptr);
  // Freeing panel a takes it out of the form's list. Freeing b's active content clears ActivePanel
  // and also takes b out, so the empty list throws EListError on Get(0).
  auto* a = new TOrvPanel(&form);
  auto* b = new TOrvPanel(&form);
  form.Add(a);
  form.Add(b);
  delete a;
  ASSERT_EQ(form.Count(), 1);
  EXPECT_EQ(form.Get(0), b);
  auto* content = new TOrvxForm(&form);
  b->SetActivePanel(content);
  delete content;
  EXPECT_EQ(b->ActivePanel(), nullptr);
  EXPECT_EQ(form.Count(), 0);
  b->SetScriptID("script@lib.so");
  EXPECT_EQ(b->ScriptID(), "") << "write-only";
  EXPECT_THROW(form.Get(0), EListError);
}

// The script application as a panel meets it: stored texts by id, and the ids being fetched.
class TPanelScripts : public IrApp {
 public:
  // Adds each requested id to the running list. Only "Сводка" has a stored text; any other id gets
  // an empty one.
  QString GetScriptText(const QString& id) override {
    running.Add(id);
    return id == S("Сводка") ? S("begin Show; end;") : QString();
  }
  TStringList* Running() override { return &running; }
  int ErrorLine() override { return 0; }
  IrRoot* LastRoot() override { return nullptr; }
  IrRoot* RootOf(TComponent*) override { return nullptr; }
  TComponent* RunScript(TComponent*, const QString&) override { return nullptr; }
  Variant RunObjScript(TObject*, const QString&, const QString&, TObject*) override { return {}; }
  TStringList running;
};

// A script id hands the script's text to the content the panel hosts; "script@library" loads
// the library from the program folder first, then does the same with the script part.
TEST(OrvPanel, AScriptIdHandsTheTextToItsContentAndLoadsItsLibrary) {
  // The root environment comes from this scope; its App is set to the fake below and cleared again
  // at the end.
  TRootEnvScope scope;
  TOrvPanel panel(nullptr);
  auto* content = new TOrvxForm(&panel);
  panel.SetActivePanel(content);
  panel.SetScriptID(S("Сводка"));
  EXPECT_EQ(content->Text(), "") << "without a script application nothing happens";

  TPanelScripts app;
  scope.Env().App = &app;
  // An entry that is already running must survive the request, so only the id added by
  // GetScriptText goes away again. The content's text gets a leading blank before the script.
  app.running.Add("Форма");
  panel.SetScriptID(S("Сводка"));
  EXPECT_EQ(content->Text(), S(" begin Show; end;"));
  EXPECT_EQ(app.running.CommaText(), S("Форма")) << "the request's own entry is gone again";

  // A library that is not there loads nothing, and the script part still applies.
  content->SetText("");
  // The library part's ".dll" becomes ".so" and is looked for in the program folder. There is no
  // such file, so no module loads.
  panel.SetScriptID(S("Сводка@orvpanel_absent.dll"));
  EXPECT_EQ(panel.LibraryPath(), QCoreApplication::applicationDirPath() + "/orvpanel_absent.so");
  EXPECT_EQ(panel.Module(), nullptr);
  EXPECT_EQ(content->Text(), S(" begin Show; end;"));
  // A name that reaches outside the program folder is not looked for at all.
  panel.SetScriptID(S("Сводка@../lib/libc.so.6"));
  EXPECT_EQ(panel.LibraryPath(), "");
  EXPECT_EQ(panel.Module(), nullptr);
  scope.Env().App = nullptr;
}

TEST(OrvPanel, TheGreatestNameOfTheLibrarysFilesIsLoaded) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Each name becomes an empty file in the temporary folder, so only names and extensions decide
  // the choice.
  const auto make = [&](const char* name) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  for (const char* name : {"plug1.so", "PLUG2.so", "plug-x.so", "plug2.txt", "other.so"})
    make(name);
  QDir(dir.path()).mkdir("plug9.so");
  const QString d = dir.path() + "/";
  // Among files named plug plus a suffix, the greatest name wins, so PLUG2.so beats plug1.so
  // whatever the letter case. plug2.txt has another extension, and plug9.so is a folder.
  EXPECT_EQ(orvpanels::ChooseLibrary(dir.path(), "plug.so"), d + "PLUG2.so")
      << "the digits 2 win; a folder is no file";
  // A ".DLL" extension and another letter case pick the same file.
  EXPECT_EQ(orvpanels::ChooseLibrary(dir.path(), "Plug.DLL"), d + "PLUG2.so");
  EXPECT_EQ(orvpanels::ChooseLibrary(dir.path(), "other.so"), d + "other.so");
  QFile::remove(dir.filePath("plug1.so"));
  QFile::remove(dir.filePath("PLUG2.so"));
  // With plug-x.so the only candidate left, the result is the library's own path, even though no
  // file has that name.
  EXPECT_EQ(orvpanels::ChooseLibrary(dir.path(), "plug.so"), d + "plug.so")
      << "a name sorting before the library's own is not chosen";
  // A name with a folder part gets an empty path.
  EXPECT_EQ(orvpanels::ChooseLibrary(dir.path(), "sub/plug.so"), "");
}

TEST(PanelText, AFormWithTheseControlsSurvivesComponentText) {
  // Registering the classes lets ReadComponentText create each stored component by its class name.
  RegisterPanelClasses();
  RegisterClasses({TForm::StaticClass(), TPanel::StaticClass()});
  TForm form(nullptr);
  form.SetName("PanelsForm");
  auto* box = new TOrvFilterGroupBox(&form);
  box->SetName("Box");
  box->SetParent(&form);
  box->SetCaption(S("Отбор"));
  box->SetRecCountVisible(false);
  auto* grad = new TPanelGrad(&form);
  grad->SetName("Grad");
  grad->SetParent(&form);
  grad->SetGradKind(gkVertical);
  grad->SetHotColor(clRed);
  auto* panel = new TOrvPanel(&form);
  panel->SetName("Panel");
  panel->SetParent(&form);
  panel->SetActiveClassID("{X}");
  panel->SetGradient(true);
  auto* btn = new TAlignedBitBtn(&form);
  btn->SetName("Btn");
  btn->SetParent(&form);
  btn->SetAlign(alRight);
  const QString text = WriteComponentText(&form);
  // The aligned button must store its right alignment in the text.
  EXPECT_TRUE(text.contains("Align = alRight")) << text.toStdString();
  TForm copy(nullptr);
  ReadComponentText(text, &copy);
  auto* box2 = dynamic_cast<TOrvFilterGroupBox*>(copy.FindComponent("Box"));
  ASSERT_NE(box2, nullptr);
  EXPECT_EQ(box2->Caption(), S("Отбор"));
  EXPECT_FALSE(box2->RecCountVisible());
  auto* grad2 = dynamic_cast<TPanelGrad*>(copy.FindComponent("Grad"));
  ASSERT_NE(grad2, nullptr);
  EXPECT_EQ(grad2->GradKind(), gkVertical);
  EXPECT_EQ(grad2->HotColor(), clRed);
  auto* panel2 = dynamic_cast<TOrvPanel*>(copy.FindComponent("Panel"));
  ASSERT_NE(panel2, nullptr);
  EXPECT_EQ(panel2->ActiveClassID(), "{X}");
  EXPECT_TRUE(panel2->Gradient());
  // Written again, the read copy must give the same text, so the round trip neither loses nor adds
  // a property.
  EXPECT_EQ(WriteComponentText(&copy), text);
}

}  // namespace
