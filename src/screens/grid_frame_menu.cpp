// The column commands of the grid frame's menu as pure functions over the list's property
// descriptions: what "Скрыть" names and hides, which fields a title group covers, the
// "Показать" sub-menu of hidden fields, and the rounding formats.
#include "grid_frame.h"

#include <algorithm>

namespace orvgridfr {

namespace {
// A description whose name starts with '-' is a title group, and the fields it titles come before
// it.
bool IsGroup(const TPropEntry& e) { return e.Name.startsWith(QLatin1Char('-')); }
}  // namespace

QString RoundingFormat(int tag) {
  if (tag <= 1) return QStringLiteral("0");
  QString format = QStringLiteral("0.");
  // Adds one zero per division by ten: tag 1000 runs t through 1000, 100 and 10, giving "0.000".
  for (int t = tag; t > 1; t /= 10) format += QLatin1Char('0');
  return format;
}

QString CleanCaption(QString text) {
  // Breaks at the end only pad a caption to the height of its neighbours' titles.
  while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n'))) text.chop(1);
  // "A\r\nB\r\n" first loses its trailing breaks, then reads "A B".
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.remove(QLatin1Char('\n'));
  return text;
}

// Walks the descriptions after p. A group counts only when its run reaches deeper than any met so
// far, and its level is deepest - 1. With three title rows, the mouse on row 1 and descriptions
// field, "Sales", "Year": Sales (depth 2) starts the text, and Year (depth 3) makes it "Year /
// Sales". Position and level stay those of Sales, and the loop stops at depth 3.
THideTarget HideTarget(const std::vector<TPropEntry>& props, const QString& columnTitle, int p,
                       int titleRows, int mouseRow) {
  THideTarget out{columnTitle, p, 0};
  const int count = int(props.size());
  if (titleRows > 1) {
    QString savedText = out.Text;
    int savedPos = out.Position, savedLevel = 0, depth = 1, deepest = 1;
    bool inGroup = false;
    const int fromBottom = titleRows - mouseRow;
    // Away from the bottom title row, the column's own title is not part of the name.
    if (fromBottom > 1) out.Text.clear();
    for (int i = p + 1; i < count; ++i) {
      const TPropEntry& e = props[size_t(i)];
      if (!IsGroup(e)) {
        if (inGroup) {
          --depth;
          inGroup = false;
        }
        continue;
      }
      ++depth;
      inGroup = true;
      if (depth <= deepest) continue;
      deepest = depth;
      const QString& caption = e.Caption;
      // A caption starting with '-' is an untitled group: it adds depth but no text.
      if (!caption.startsWith(QLatin1Char('-'))) {
        savedText = caption;
        savedPos = i;
        savedLevel = deepest - 1;
        if (deepest >= fromBottom) {
          if (!out.Text.isEmpty()) {
            out.Text = caption + QStringLiteral(" / ") + out.Text;
          } else {
            out.Text = caption;
            out.Position = i;
            out.Level = deepest - 1;
          }
        }
      }
      if (deepest >= titleRows) break;
    }
    // When no group reached the mouse's row, the result falls back to the deepest titled group
    // met, or to the column title and p when there was none.
    if (out.Text.isEmpty()) {
      out.Text = savedText;
      out.Position = savedPos;
      out.Level = savedLevel;
    }
  }
  out.Text = CleanCaption(out.Text);
  return out;
}

// With A, B, G1, C, H1, H2: p = 5 has level 2, collects C, passes the lone G1 and collects B and
// A, giving {0, 1, 3}. p = 4 has level 1 and stops at G1, giving {3}.
std::vector<int> GroupFields(const std::vector<TPropEntry>& props, int p) {
  const int count = int(props.size());
  if (p < 0 || p >= count) return {};
  if (!IsGroup(props[size_t(p)])) return {p};
  // The group's depth: its place in the run of group descriptions it ends.
  int start = p;
  while (start > 0 && IsGroup(props[size_t(start) - 1])) --start;
  const int level = p - start + 1;
  std::vector<int> fields;
  for (int i = start - 1; i >= 0;) {
    if (!IsGroup(props[size_t(i)])) {
      fields.push_back(i--);
      continue;
    }
    int run = 0;
    while (i >= 0 && IsGroup(props[size_t(i)])) {
      ++run;
      --i;
    }
    if (run >= level) break;
  }
  std::reverse(fields.begin(), fields.end());
  return fields;
}

std::vector<TShowEntry> ShowColumnsMenu(const std::vector<TPropEntry>& props,
                                        const std::vector<bool>& hidden, int titleRows) {
  // Entry 0 of the top level is the placeholder until the end.
  TShowEntry top;
  top.Items.push_back(TShowEntry{});
  std::vector<int> stack;  // positions of the enclosing title groups, outermost first
  int shift = 0;
  bool fieldSeen = false;
  const int maxDepth = std::max(titleRows - 1, 0);
  // Walks backwards, so each group is met before the fields it titles; stack holds at most
  // titleRows - 1 groups.
  for (int i = int(props.size()) - 1; i >= 0; --i) {
    const TPropEntry& e = props[size_t(i)];
    if (IsGroup(e)) {
      // A group that follows a field starts a new nesting, unless the stack is already full.
      if (fieldSeen && int(stack.size()) < maxDepth) stack.clear();
      fieldSeen = false;
      if (int(stack.size()) < maxDepth) {
        stack.push_back(i);
      } else if (!stack.empty()) {
        // With a full stack, the last shift entries move one place outward and i becomes the
        // innermost.
        const int n = int(stack.size());
        for (int j = std::max(1, n - shift); j <= n - 1; ++j) stack[size_t(j) - 1] = stack[size_t(j)];
        stack.back() = i;
        ++shift;
      }
      continue;
    }
    shift = 0;
    fieldSeen = true;
    if (i >= int(hidden.size()) || !hidden[size_t(i)]) continue;
    TShowEntry* parent = &top;
    for (int j = 1; j <= int(stack.size()); ++j) {
      const int at = stack[size_t(j) - 1];
      const QString caption = CleanCaption(props[size_t(at)].Caption);
      if (caption.startsWith(QLatin1Char('-'))) continue;
      const bool onlyPlaceholder = j == 1 && parent == &top && parent->Items.size() == 1;
      bool needNew = parent->Items.empty() || onlyPlaceholder;
      // At the top, index 0 is the placeholder, so the newest sub-menu sits at 1; deeper down it
      // sits at 0. A sub-menu is reused only when the one there has the same caption.
      const size_t candidate = j == 1 ? 1 : 0;
      if (!needNew)
        needNew = candidate >= parent->Items.size() || parent->Items[candidate].Caption != caption;
      if (needNew) {
        TShowEntry sub;
        sub.Caption = caption;
        // titleRows 3, j 1, at 7 give tag 2055: the level is kept in multiples of 1024, the
        // position below them.
        sub.Tag = (titleRows - j) * 1024 + at;
        const size_t place = std::min(candidate, parent->Items.size());
        parent->Items.insert(parent->Items.begin() + qsizetype(place), sub);
        parent = &parent->Items[place];
      } else {
        parent = &parent->Items[candidate];
      }
    }
    parent->Items.push_back(TShowEntry{CleanCaption(e.Caption), i, {}, false, false});
  }
  // With no hidden field, the placeholder alone becomes the default "Отменить" item.
  if (top.Items.size() < 2) {
    top.Items[0].Caption = QStringLiteral("Отменить");
    top.Items[0].IsDefault = true;
    return top.Items;
  }
  top.Items.erase(top.Items.begin());
  // "Показать все" heads every sub-menu of more than one entry.
  const auto addAll = [](auto& self, std::vector<TShowEntry>& items, int tag) -> void {
    for (TShowEntry& item : items)
      if (!item.Items.empty()) self(self, item.Items, item.Tag);
    // Inner lists get their heading first. A heading carries the tag of the sub-menu that owns the
    // list, or -1 at the top.
    if (items.size() < 2) return;
    TShowEntry all{QStringLiteral("Показать все"), tag, {}, false, true};
    TShowEntry line{QStringLiteral("-"), 0, {}, true, false};
    items.insert(items.begin(), {all, line});
  };
  addAll(addAll, top.Items, -1);
  return top.Items;
}

}  // namespace orvgridfr
