// Offered actions land in the tool menu and the right tool bar by their category.
#include "screens/actionbar.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// The tool menu as "Caption[child,child]" lines, for comparing whole trees.
QString Tree(TMenuItem* item) {
  QStringList parts;
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    parts << (c->Count() > 0 ? c->Caption() + QLatin1Char('[') + Tree(c) + QLatin1Char(']')
                             : c->Caption());
  }
  return parts.join(QLatin1Char(','));
}

struct Bar {
  TComponent owner{nullptr};
  TPopupMenu* menu = new TPopupMenu(&owner);
  TToolBar* right = new TToolBar(&owner);
  Bar() {
    for (const char* caption : {"Справка", "Вид", "Отчеты"}) {
      auto* item = new TMenuItem(&owner);
      item->SetCaption(S(caption));
      menu->Items()->Add(item);
    }
    menu->Items()->Items(2)->SetEnabled(false);
  }
  TActionBarTarget Target() { return {menu, right, &owner, &owner}; }
  TAction* Action(const char* category, const char* caption, qint64 tag = 0) {
    auto* a = new TAction(&owner);
    a->SetCategory(S(category));
    a->SetCaption(S(caption));
    a->SetTag(tag);
    return a;
  }
};

TEST(ActionBar, CategoriesPlaceMenuItemsAndButtons) {
  struct Case {
    const char* category;
    const char* tree;  // the menu afterwards
    int buttons;
  } cases[] = {
      {"*\\Вид", "Справка,Вид[Новое],Отчеты", 1},
      {"0\\Вид", "Справка,Вид[Новое],Отчеты", 0},
      {"1", "Справка,Вид,Отчеты", 1},
      {"0\\", "Справка,Вид,Отчеты,Новое", 0},
      {"*\\", "Справка,Вид,Отчеты,Новое", 1},
      // A disabled item takes the new one before it, at its level.
      {"0\\Отчеты", "Справка,Вид,Новое,Отчеты", 0},
      // Missing deeper levels are made; a missing top level makes nothing.
      {"0\\Вид\\Сводки\\Месяц", "Справка,Вид[Сводки[Месяц[Новое]]],Отчеты", 0},
      {"0\\Нет\\Сводки", "Справка,Вид,Отчеты", 0},
      // No marker: nothing.
      {"Вид", "Справка,Вид,Отчеты", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    Bar bar;
    std::vector<TComponent*> made;
    TAction* a = bar.Action(c.category, "Новое");
    PlaceAction(bar.Target(), a, made);
    EXPECT_EQ(Tree(bar.menu->Items()), S(c.tree));
    EXPECT_EQ(bar.right->ButtonCount(), c.buttons);
    EXPECT_GE(a->Tag(), 2);
  }
}

TEST(ActionBar, AnActionOfferedTwiceIsPlacedOnceAndMadeThingsAreListed) {
  Bar bar;
  std::vector<TComponent*> made;
  TAction* a = bar.Action("*\\Вид\\Сводки", "Свод");
  PlaceAction(bar.Target(), a, made);
  const size_t first = made.size();
  PlaceAction(bar.Target(), a, made);
  EXPECT_EQ(made.size(), first);
  EXPECT_EQ(first, 3u);  // the made level, the item, the button
  EXPECT_EQ(Tree(bar.menu->Items()), S("Справка,Вид[Сводки[Свод]],Отчеты"));
  // Menu items follow the action.
  a->SetCaption(S("Итоги"));
  EXPECT_EQ(Tree(bar.menu->Items()), S("Справка,Вид[Сводки[Итоги]],Отчеты"));
}

TEST(ActionBar, WithoutAMenuTheItemBecomesACaptionedButton) {
  Bar bar;
  TActionBarTarget t = bar.Target();
  t.Menu = nullptr;
  std::vector<TComponent*> made;
  PlaceAction(t, bar.Action("0\\Вид", "Новое"), made);
  EXPECT_EQ(bar.right->ButtonCount(), 1);
  EXPECT_TRUE(bar.right->ShowCaptions());
}

}  // namespace
