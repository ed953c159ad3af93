#pragma once
// A working day on the demo installation, driven as its user drives it: keys typed into the
// login, tree nodes clicked and double-clicked, grid titles and cells clicked, popup menus
// opened by a right click and their items clicked, tool buttons pressed, modal dialogs
// answered through their own controls. Every event is a QTest event on the client's widget.
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeviews.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/grid_frame.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class Workday : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    FitWindow();
    client().Drain();
  }
  void TearDown() override { Application->SetModalDriver(nullptr); }

  // The tests' own window, 1280x800, larger than the screen (main.cpp: 1024x700); false: the
  // window as the client opens it there, maximized.
  virtual bool LargeWindow() const { return true; }
  void FitWindow() {
    if (LargeWindow()) client().Window()->SetBounds(0, 0, 1280, 800);
  }

  // The user's name and password typed, OK clicked; true when the browser shows.
  bool LogIn(const QString& user) { return LogIn(user, testsupport::DemoPassword(user)); }
  bool LogIn(const QString& user, const QString& password);
  // The first tab's browser frame (a client frame).
  TCustomBrowFrame* Frame() const;

  // Tree (the browser's, or another): the node of the item (loaded), its row scrolled into
  // view (a failure when it is not shown), a click on it.
  TTreeNode* Node(int id) const { return Node(Frame()->DBTreeView, id); }
  static TTreeNode* Node(TDBTreeView* tree, int id);
  void ShowNode(TDBTreeView* tree, int id, QTreeView*& view, QRect& row);
  void ClickNode(TDBTreeView* tree, int id);
  // A click on the node's expand button.
  void ClickBranch(TDBTreeView* tree, int id);
  // Opens the item as the user reaches it: each folder on the way opened by its button, the item
  // clicked. The path starts below the root.
  void Reach(std::initializer_list<int> path) { Reach(Frame()->DBTreeView, path); }
  void Reach(TDBTreeView* tree, std::initializer_list<int> path);

  // Logged in as the user, the item reached: the list frame its panel placed; nullptr (with
  // the failure told) when a step fails.
  TGridFrame* OpenList(const QString& user, std::initializer_list<int> path);

  // The component the item's panel placed, by name.
  template <class T>
  T* Panel(const char* name) const {
    TComponent* host = Frame()->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
    return host != nullptr ? dynamic_cast<T*>(host->FindComponent(QString::fromUtf8(name)))
                           : nullptr;
  }

  // Grid geometry and events, on the grid's viewport.
  static QAbstractScrollArea* Area(TOrvCustomDBGrid* grid);
  static int Column(TOrvCustomDBGrid* grid, const QString& field);
  static QPoint Cell(TOrvCustomDBGrid* grid, const QString& field, int screenRow);
  static QPoint Title(TOrvCustomDBGrid* grid, const QString& field);
  void ClickAt(TOrvCustomDBGrid* grid, QPoint p);
  // What the program's event loop does after an event: messages delivered, the idle pass
  // (actions updated).
  void Settle();
  // Clicks the rows on screen, top down, until the field holds the value; false when none.
  bool ClickRowWith(TOrvCustomDBGrid* grid, const QString& field, const Variant& value);
  // A right click: the press, the release and the context-menu event the platform sends.
  void RightClickAt(QWidget* w, QPoint p);
  // The popup menu showing now, nullptr when none.
  static QMenu* ShownMenu();
  // Clicks the menu item with the caption (accelerator marks ignored); false when absent.
  bool ClickMenuItem(QMenu* menu, const QString& caption);
  static QStringList MenuCaptions(QMenu* menu);

  // Characters typed one by one into the widget (any alphabet, as a keyboard sends them).
  void TypeText(QWidget* target, const QString& text);

  // A tool button of a bar, by its action, pressed where it stands.
  static TToolButton* ButtonOf(TToolBar* bar, TBasicAction* action);
  void Press(TToolButton* button);

  // The modal dialogs of the next steps answered by act (each gets the form shown).
  void OnModal(std::function<void(TCustomForm*)> act) {
    Application->SetModalDriver(std::move(act));
  }

  // Saves the main window, or the form, as a PNG under ORV_SHOTS (or the test's temporary
  // folder).
  QString Shot(const QString& name);
  static void Shot(TCustomForm* form, const QString& name);

  // A stand-in for the desktop's opener in dir: it records each file it is given, a line each
  // in dir/opened, and ends with the code written in dir/code (0 without one).
  static QString StubOpener(const QString& dir);

  // The boxes of the next steps answered Yes, their texts kept in asked when given; Answered
  // ends it.
  void AnswerYes(QStringList* asked = nullptr);
  void Answered() { client().Dialogs().SetResponder(nullptr); }
  // Ctrl+Delete on the grid's current row, its confirmation answered Yes, then Ctrl+S.
  void DeleteAndSave(TOrvCustomDBGrid* grid) {
    AnswerYes();
    QTest::keyClick(Area(grid), Qt::Key_Delete, Qt::ControlModifier);
    Settle();
    QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
    Settle();
    Answered();
  }

  // The client of the session: a new one stands for the user's next start of the program;
  // between runs after the old one has gone (a process-wide switch set as a program starts).
  uidriver::TClient& client() const { return *client_; }
  void Restart(const std::function<void()>& between = {}) {
    client_.reset();
    if (between) between();
    client_ = std::make_unique<uidriver::TClient>(uidriver::DemoTemplate());
    FitWindow();
    client_->Drain();
  }

 private:
  std::unique_ptr<uidriver::TClient> client_ =
      std::make_unique<uidriver::TClient>(uidriver::DemoTemplate());
};

// The first cell of a statement as another session sees it.
inline QString Sql(const QString& sql) { return testsupport::Observe(sql); }
