#pragma once
// The access window as a user reaches it: "Доступ" in the window menu of the browser's tool
// bar, a tree item, a user and an operation clicked, a flag's cell clicked.
#include "workday.h"

#include "screens/access_form.h"

class AccessWorkday : public Workday {
 protected:
  static constexpr int kView = -9997521;
  static constexpr int kEdit = -9997526;

  // The access window from the window menu of the browser's tool bar.
  TAccessForm* OpenAccess() {
    Press(Frame()->WinMenuTB);
    QMenu* menu = ShownMenu();
    EXPECT_NE(menu, nullptr) << "the window menu drops down";
    EXPECT_TRUE(ClickMenuItem(menu, S("Доступ"))) << MenuCaptions(menu).join("|").toStdString();
    auto* form = client().Find<TAccessForm>(QStringLiteral("MainDM.AccessForm"));
    EXPECT_TRUE(form != nullptr && form->Visible()) << client().BoxTexts().join("|").toStdString();
    Settle();
    return form;
  }
  // The item reached in the window's tree (path from the root), the user's row and the
  // operation's row clicked: the operations list.
  TDataSet* OnOperation(TAccessForm* form, std::initializer_list<int> path, int user,
                        int operation) {
    Reach(form->DBTreeView, path);
    EXPECT_TRUE(ClickRowWith(form->UsersDBGrid, QStringLiteral("UID"), Variant(user)));
    EXPECT_TRUE(ClickRowWith(form->TypeAccessDBGrid, QStringLiteral("TYPEID"), Variant(operation)));
    return form->TypeAccessDBGrid->DataSet();
  }
  // "Товары" for the guest, on the row of the operation.
  TDataSet* OnGoodsOfTheGuest(TAccessForm* form, int operation) {
    return OnOperation(form, {-1, 100, 120}, 4, operation);
  }
  // A click on the flag's cell of the current operation.
  void ClickFlag(TAccessForm* form, const char* flag) {
    TFDBGrid* grid = form->TypeAccessDBGrid;
    ClickAt(grid, Cell(grid, QString::fromLatin1(flag), grid->GetCurrentRecord() + 1));
  }
};
