#include "actionbar.h"

#include <algorithm>

namespace {

qint64 gNextPlacedTag = 2;

QStringList PathSegments(const QString& path) {
  QStringList segments = path.split(QLatin1Char('\\'));
  if (!segments.isEmpty()) segments.removeFirst();  // the text before the first "\"
  return segments;
}

TMenuItem* NewItem(TComponent* owner, std::vector<TComponent*>& made) {
  auto* item = new TMenuItem(owner);
  made.push_back(item);
  return item;
}

void AddMenuItem(const TActionBarTarget& t, TCustomAction* action, const QString& path,
                 std::vector<TComponent*>& made) {
  TMenuItem* top = t.Menu->Items();
  if (path == QLatin1String("\\")) {
    TMenuItem* item = NewItem(t.MenuOwner, made);
    item->SetAction(action);
    top->Add(item);
    return;
  }
  const QStringList segments = PathSegments(path);
  TMenuItem* level = top;
  for (int s = 0; s < segments.size(); ++s) {
    TMenuItem* found = nullptr;
    for (int i = 0; i < level->Count(); ++i)
      if (level->Items(i)->Caption() == segments[s]) {
        found = level->Items(i);
        break;
      }
    if (found == nullptr) {
      if (s == 0) return;  // nothing is made at the top level
      for (int k = s; k < segments.size(); ++k) {
        TMenuItem* made_level = NewItem(t.MenuOwner, made);
        made_level->SetCaption(segments[k]);
        made_level->SetImageIndex(62);
        level->Add(made_level);
        level = made_level;
      }
      TMenuItem* item = NewItem(t.MenuOwner, made);
      item->SetAction(action);
      level->Add(item);
      return;
    }
    if (s == segments.size() - 1) {
      TMenuItem* item = NewItem(t.MenuOwner, made);
      item->SetAction(action);
      if (found->Enabled()) {
        found->Add(item);
      } else {
        TMenuItem* parent = found->Parent();
        parent->Insert(parent->IndexOf(found), item);
      }
      return;
    }
    level = found;
  }
}

void AddButton(const TActionBarTarget& t, TCustomAction* action, const QString& path, bool caption,
               std::vector<TComponent*>& made) {
  if (path != QLatin1String("\\") || t.RightBar == nullptr) return;
  auto* button = new TToolButton(t.ButtonOwner);
  made.push_back(button);
  button->SetParent(t.RightBar);
  button->SetAction(action);
  if (caption) t.RightBar->SetShowCaptions(true);
  // The right end of the bar, after the buttons moved under its chevron too. Moving a button
  // does not re-arrange the bar by itself: left where it was put, it would stand past the
  // bar's edge, out of sight.
  int end = t.RightBar->Width();
  for (int i = 0; i < t.RightBar->ButtonCount(); ++i) {
    const TToolButton* b = t.RightBar->Button(i);
    if (b != button) end = std::max(end, b->Left() + b->Width());
  }
  button->SetLeft(end);
  t.RightBar->ArrangeButtons();
}

}  // namespace

void PlaceAction(const TActionBarTarget& t, TCustomAction* action, std::vector<TComponent*>& made) {
  if (action == nullptr || action->Tag() >= 2) return;
  const QString category = action->Category() + QLatin1Char(' ');
  const QChar marker = category.at(0);
  // The path ends where the category did (the blank only keeps an empty one readable).
  const QString path = category.mid(1).chopped(1);
  auto menuOrButton = [&] {
    if (t.Menu != nullptr)
      AddMenuItem(t, action, path, made);
    else
      AddButton(t, action, QStringLiteral("\\"), true, made);
  };
  if (marker == QLatin1Char('*')) {
    menuOrButton();
    AddButton(t, action, QStringLiteral("\\"), action->Tag() == 1, made);
  } else if (marker == QLatin1Char('0')) {
    menuOrButton();
  } else if (marker == QLatin1Char('1')) {
    AddButton(t, action, QStringLiteral("\\"), action->Tag() == 1, made);
  }
  action->SetTag(gNextPlacedTag++);
}
