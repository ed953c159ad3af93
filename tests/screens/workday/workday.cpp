/*
 * Helpers of the Workday fixture that drive the client the way a user would: logging in, opening
 * tree nodes, clicking grid cells, choosing menu items, typing, and pressing toolbar buttons. Tree
 * helpers go from a node id to its TTreeNode, then to the Qt view's model index, then to an
 * on-screen rectangle that is scrolled into view and clicked. Grid helpers turn a field name and a
 * screen row into a pixel point with CellRect. Most actions end with Drain or Settle, so queued
 * events and the idle pass, which updates the actions' enabled state, have run before the test
 * checks anything.
 */
#include "workday.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

#include <QtCore/QFile>
#include <QtWidgets/QTreeView>

#include <algorithm>

namespace {

// The view's index of the node: the texts from the root down, matched level by level.
QModelIndex IndexOf(QTreeView* view, TTreeNode* node) {
  // Texts are prepended while walking up through the parents, so the list runs from the root down;
  // siblings with equal texts resolve to the first of them.
  QStringList path;
  for (TTreeNode* n = node; n != nullptr; n = n->Parent()) path.prepend(n->Text());
  QAbstractItemModel* model = view->model();
  QModelIndex parent;
  for (const QString& text : path) {
    QModelIndex found;
    for (int r = 0; r < model->rowCount(parent) && !found.isValid(); ++r) {
      const QModelIndex i = model->index(r, 0, parent);
      if (i.data(Qt::DisplayRole).toString() == text) found = i;
    }
    // A level with no matching text yields an invalid index, which ShowNode reports as "not in
    // view".
    if (!found.isValid()) return {};
    parent = found;
  }
  return parent;
}

// Captions are compared without their '&' mnemonic marks, so "&Печать" matches "Печать".
QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

}  // namespace

bool Workday::LogIn(const QString& user, const QString& password) {
  TBrowForm* f = client().Window();
  // Both fields are cleared first, so text left by an earlier login does not get prefixed to the
  // typed text.
  f->UserNameComboBox->SetText(QString());
  f->PasswordEdit->SetText(QString());
  client().Type(QStringLiteral("UserNameComboBox"), user);
  client().Type(QStringLiteral("PasswordEdit"), password);
  QTest::mouseClick(f->OKBtn->Widget(), Qt::LeftButton);
  client().Drain();
  // The login panel still showing means the login was refused; callers read the reason from the
  // box texts.
  if (f->LoginShown()) return false;
  // The user's window is the active one: clicks give focus, the idle pass updates actions.
  FitWindow();
  QApplication::setActiveWindow(f->Widget());
  Settle();
  return true;
}

TCustomBrowFrame* Workday::Frame() const {
  return dynamic_cast<TCustomBrowFrame*>(client().Window()->ClientWindow(0));
}

TTreeNode* Workday::Node(TDBTreeView* tree, int id) { return tree->FindNodeById(Variant(id)); }

void Workday::ShowNode(TDBTreeView* tree, int id, QTreeView*& view, QRect& row) {
  TTreeNode* node = Node(tree, id);
  // An ASSERT in a void helper returns only from this helper; view stays nullptr or row stays
  // null, and ClickNode and ClickBranch check for that before clicking.
  ASSERT_NE(node, nullptr) << "no node " << id;
  view = qobject_cast<QTreeView*>(tree->Widget());
  const QModelIndex index = IndexOf(view, node);
  ASSERT_TRUE(index.isValid()) << "node " << id << " not in view";
  view->scrollTo(index);
  row = view->visualRect(index);
}

void Workday::ClickNode(TDBTreeView* tree, int id) {
  QTreeView* view = nullptr;
  QRect row;
  ShowNode(tree, id, view, row);
  if (view == nullptr || row.isNull()) return;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  client().Drain();
}

void Workday::ClickBranch(TDBTreeView* tree, int id) {
  QTreeView* view = nullptr;
  QRect row;
  ShowNode(tree, id, view, row);
  if (view == nullptr || row.isNull()) return;
  // The click lands half an indentation left of the row's rectangle, on the expand arrow, so the
  // branch toggles instead of the node being selected.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(row.left() - view->indentation() / 2, row.center().y()));
  client().Drain();
}

void Workday::Reach(TDBTreeView* tree, std::initializer_list<int> path) {
  // The path must not be empty. Every id but the last is a folder, expanded if needed, and the
  // last is clicked: for {200, 210, 2101}, 200 and 210 are opened and 2101 is selected.
  const int* last = path.end() - 1;
  for (const int* id = path.begin(); id != last; ++id) {
    TTreeNode* node = Node(tree, *id);
    ASSERT_NE(node, nullptr) << "no folder " << *id;
    if (!node->Expanded()) ClickBranch(tree, *id);
    ASSERT_TRUE(Node(tree, *id)->Expanded()) << "folder " << *id << " did not open";
  }
  ClickNode(tree, *last);
}

QAbstractScrollArea* Workday::Area(TOrvCustomDBGrid* grid) {
  return static_cast<QAbstractScrollArea*>(grid->Widget());
}

int Workday::Column(TOrvCustomDBGrid* grid, const QString& field) {
  for (int i = 0; i < grid->Columns()->Count(); ++i)
    if (grid->Column(i)->FieldName() == field) return i;
  return -1;
}

QPoint Workday::Cell(TOrvCustomDBGrid* grid, const QString& field, int screenRow) {
  // screenRow counts from 1 below the fixed rows: with one fixed title row, screenRow 1 is grid
  // row 1. Column returns -1 for an unknown field.
  const TRect r =
      grid->CellRect(grid->VectorToGrid(Column(grid, field)), grid->GetFixedRows() + screenRow - 1);
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

QPoint Workday::Title(TOrvCustomDBGrid* grid, const QString& field) {
  // The title is the last fixed row.
  const TRect r = grid->CellRect(grid->VectorToGrid(Column(grid, field)), grid->GetFixedRows() - 1);
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void Workday::ClickAt(TOrvCustomDBGrid* grid, QPoint p) {
  QTest::mouseClick(Area(grid)->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  Settle();
}

void Workday::Settle() {
  client().Drain();
  Application->Idle();
  client().Drain();
}

void Workday::RightClickAt(QWidget* w, QPoint p) {
  QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, p);
  QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, p);
  // When the press and release opened no menu, a context-menu event is sent directly.
  if (ShownMenu() == nullptr) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
  }
  client().Drain();
}

bool Workday::ClickRowWith(TOrvCustomDBGrid* grid, const QString& field, const Variant& value) {
  TDataSet* ds = grid->DataSet();
  const QString shown = grid->Column(0)->FieldName();
  // Only rows that are on screen and that hold records are tried. Each click moves the current
  // record, so the field is read after it; on false the grid is left on the last row tried.
  for (int row = 1; row <= grid->VisibleRowCount() && row <= ds->RecordCount(); ++row) {
    ClickAt(grid, Cell(grid, shown, row));
    if (ds->FieldByName(field)->Value() == value) return true;
  }
  return false;
}

// nullptr when no popup is shown or the popup is not a QMenu.
QMenu* Workday::ShownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

QStringList Workday::MenuCaptions(QMenu* menu) {
  QStringList out;
  if (menu == nullptr) return out;
  for (QAction* a : menu->actions())
    if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("-") : Plain(a->text()));
  return out;
}

bool Workday::ClickMenuItem(QMenu* menu, const QString& caption) {
  if (menu == nullptr) return false;
  for (QAction* a : menu->actions()) {
    // The first visible item whose caption matches is clicked and true is returned, whether or not
    // the item is enabled.
    if (!a->isVisible() || Plain(a->text()) != caption) continue;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
    client().Drain();
    return true;
  }
  return false;
}

void Workday::TypeText(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    // A first key may open an editor: the rest go where the focus went.
    QWidget* focus = QApplication::focusWidget();
    // Keys go to a descendant that took the focus, such as an in-place editor.
    if (focus != nullptr && focus != target && target->isAncestorOf(focus)) target = focus;
    // Key code 0 with only the text, so the widget sees the character and no key.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
    client().Drain();
  }
}

TToolButton* Workday::ButtonOf(TToolBar* bar, TBasicAction* action) {
  for (int i = 0; i < bar->ButtonCount(); ++i)
    if (bar->Button(i)->Action() == action) return bar->Button(i);
  return nullptr;
}

void Workday::Press(TToolButton* button) {
  TToolBar* bar = button->ToolBar();
  // Buttons that do not fit the bar's width.
  const auto hidden = bar->OverflowButtons();
  if (std::find(hidden.begin(), hidden.end(), button) == hidden.end()) {
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    Settle();
    return;
  }
  // Past the bar's width: the chevron's menu holds it.
  const TRect r = bar->ChevronRect();
  // The click goes to the centre of the chevron; the item is then picked by the button's caption.
  QTest::mouseClick(bar->Widget(), Qt::LeftButton, Qt::NoModifier,
                    QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  client().Drain();
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr) << "the chevron's menu";
  ASSERT_TRUE(ClickMenuItem(menu, button->Caption())) << MenuCaptions(menu).join("|").toStdString();
  Settle();
}

QString Workday::Shot(const QString& name) {
  // The ORV_SHOTS environment variable, when set, replaces the temporary folder.
  return client().SavePng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) + "/" +
                          name);
}

void Workday::Shot(TCustomForm* form, const QString& name) {
  form->RenderToPng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) + "/" + name);
}

QString Workday::StubOpener(const QString& dir) {
  const QString path = dir + QStringLiteral("/opener.sh");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  // The script appends each path it is given to "opened" in dir, then exits with the number stored
  // in "code" if that file exists, otherwise 0. An empty string is returned when the script cannot
  // be written.
  f.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1/opened'\n"
                         "[ -f '%1/code' ] && exit $(cat '%1/code')\nexit 0\n")
              .arg(dir)
              .toLocal8Bit());
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  return path;
}

void Workday::AnswerYes(QStringList* asked) {
  // Every dialog is answered Yes; its text is collected when asked is non-null.
  client().Dialogs().SetResponder([asked](const TDialogRequest& r) {
    if (asked != nullptr) *asked << r.Text;
    TDialogAnswer a;
    a.Button = idYes;
    return a;
  });
}

TGridFrame* Workday::OpenList(const QString& user, std::initializer_list<int> path) {
  // Returns nullptr, with the failure recorded, when the login is refused or no GridFrame panel
  // shows.
  if (!LogIn(user)) {
    ADD_FAILURE() << "login: " << client().BoxTexts().join("|").toStdString();
    return nullptr;
  }
  Reach(path);
  auto* list = Panel<TGridFrame>("GridFrame");
  EXPECT_NE(list, nullptr) << client().BoxTexts().join("|").toStdString();
  return list;
}
