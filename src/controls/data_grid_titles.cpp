// Multi-level column titles of the placed data grid, built from the list's property
// descriptions: a description whose name begins with "-" titles the columns of the fields
// listed before it, and several in a row stack up a level each.
#include "controls/data_grid.h"

#include "core/routines.h"
#include "db/metadata_registry.h"
#include "platform/data/dataset.h"

namespace orvdbgrid {

namespace {

// The look a group descriptor's name ends with: size digits, style letters before them,
// and the alignment letter where the style letters stop ("-ИТОГОCB14": centred, bold, 14).
void ReadLook(const QString& name, int defaultSize, TExtendedTitle& title) {
  qsizetype length = name.size();
  const int size = orvlib::TrailingNumber(name, length, defaultSize);
  // A trailing size of zero or less falls back to the grid's font size.
  title.FontSize = size > 0 ? size : defaultSize;
  const unsigned styles = orvlib::ParseFontStyleLetters(name, length);
  TFontStyles style;
  // Each style letter sets one bit indexed by orvlib's style enum, and each bit is turned into the
  // matching member of the platform's style set.
  if (styles & (1u << orvlib::fsBold)) style += TFontStyles{fsBold};
  if (styles & (1u << orvlib::fsItalic)) style += TFontStyles{fsItalic};
  if (styles & (1u << orvlib::fsUnderline)) style += TFontStyles{fsUnderline};
  if (styles & (1u << orvlib::fsStrikeOut)) style += TFontStyles{fsStrikeOut};
  title.FontStyle = style;
  switch (orvlib::ParseAlignLetter(name, length)) {
    case orvlib::taCenter: title.Alignment = taCenter; break;
    case orvlib::taRightJustify: title.Alignment = taRightJustify; break;
    default: title.Alignment = taLeftJustify; break;
  }
}

}  // namespace

TTitleLayout BuildGroupTitles(const std::vector<TTitleSource>& props, const QString& visibleFields,
                              bool sumTitle, int gridFontSize) {
  TTitleLayout out;
  // Wrapping the list in semicolons matches whole names only: "A;B" becomes ";A;B;", so field A
  // finds ";A;" while field AB does not.
  const QString visible = QLatin1Char(';') + visibleFields.toUpper() + QLatin1Char(';');
  // With "*;" in the list, the listed fields are the ones hidden rather than the ones shown; a
  // list that is just "*" shows every field.
  const bool star = visibleFields.contains(QLatin1String("*;"));
  const bool all = visibleFields == QLatin1String("*");
  int level = 0, maxLevel = 0, count = 0, lastGroup = -1, lastDepth = -1, skip = 0;
  bool afterTitle = true, seenVisible = false, afterField = true;
  int index = 0;
  // A title whose run of fields showed nothing is dropped. While skip is above zero, titles are
  // swallowed one at a time. Only level-0 titles carry a span: the count of columns gathered since
  // the previous title.
  const auto addTitle = [&](const QString& name, const QString& caption) {
    if (afterField) {
      afterField = false;
      if (!seenVisible) return;
    }
    seenVisible = false;
    afterTitle = true;
    if (skip > 0) {
      --skip;
      return;
    }
    TExtendedTitle title;
    title.Caption = caption.startsWith(QLatin1Char('-')) ? QString() : caption;
    lastGroup = index;
    ReadLook(name, gridFontSize, title);
    title.Span = level == 0 ? count : -1;
    out.Titles.push_back({level, title});
    count = 0;
    ++level;
    maxLevel = std::max(maxLevel, level);
    lastDepth = level - 1;
    skip = 0;
  };
  const auto lineBreaks = [](const QString& text) { return int(text.count(QLatin1Char('\r'))); };
  for (index = 0; index < int(props.size()); ++index) {
    const TTitleSource& p = props[size_t(index)];
    const QString name = p.Name.toUpper();
    if (!name.startsWith(QLatin1Char('-'))) {
      afterField = true;
      const bool inV = visible.contains(QLatin1Char(';') + name + QLatin1Char(';'));
      // A field is skipped unless its view shows it, the list is "*", or the list (read through
      // the star rule) lets it in.
      if (!p.ViewVisible && !all && ((!star && !inV) || (star && inV))) continue;
      if (p.ViewVisible || (!star && inV) || (star && !inV)) seenVisible = true;
      if (p.HasColumn) {
        level = 0;
        ++count;
        afterTitle = false;
        // A column since the last title sets skip to -1, so the titles that follow are kept.
        skip = -1;
      } else {
        if (sumTitle) continue;
        level = 0;
        if (afterTitle) skip = 0;
        afterTitle = false;
        // A column-less field right after a title drops the next lastDepth+1 titles. For example,
        // lastDepth 1 gives skip 2, so two titles are swallowed.
        if (skip != -1) skip = lastDepth + 1;
      }
      // Each '\r' in a label adds one more empty title, so a label of several lines takes that
      // many extra levels.
      for (int i = 0; i < lineBreaks(p.Label); ++i) {
        addTitle(QStringLiteral("-10CB"), QString());
        seenVisible = true;
      }
      continue;
    }
    // When titles are sums, a group name that comes right after a column-less field gets no title.
    if (sumTitle && index > 0) {
      const TTitleSource& prior = props[size_t(index) - 1];
      if (!prior.Name.startsWith(QLatin1Char('-')) && !prior.HasColumn) continue;
    }
    addTitle(name, p.Label);
    for (int i = 0; i < lineBreaks(p.Label); ++i) addTitle(QStringLiteral("-10CB"), QString());
  }
  out.Levels = maxLevel;
  TExtendedTitle filler;
  filler.FontSize = gridFontSize;
  filler.Alignment = taLeftJustify;
  // The last group's stack is padded with fillers up to the top level, so every column has a title
  // at each level.
  if (lastDepth >= 0)
    for (int l = lastDepth + 1; l < maxLevel; ++l) out.Titles.push_back({l, filler});
  filler.Span = 1;
  // Columns after the last group name belong to no group, so each gets a one-column filler at
  // every level.
  for (int i = lastGroup + 1; i < int(props.size()); ++i) {
    const TTitleSource& p = props[size_t(i)];
    if (p.Name.startsWith(QLatin1Char('-')) || !p.HasColumn) continue;
    for (int l = 0; l < maxLevel; ++l) out.Titles.push_back({l, filler});
  }
  return out;
}

}  // namespace orvdbgrid

void TOrvDBGrid::RebuildVectors() {
  TOrvFlatDBGrid::RebuildVectors();
  TExtendedTitles* titles = ExtendedTitles();
  TDataSet* ds = DataSet();
  TListDesc* list = ds != nullptr ? orvdblists::ObjListDesc(ds) : nullptr;
  // Titles that were changed by hand are left alone.
  if (Columns()->Count() == 0 || titles->Modified() || list == nullptr) return;
  std::vector<orvdbgrid::TTitleSource> props;
  TPropDescList* descs = list->Props();
  for (int i = 0; descs != nullptr && i < descs->Count(); ++i) {
    TPropDesc* d = descs->GetItem(i);
    if (d == nullptr) continue;
    const QString name = d->GetName();
    const bool hasColumn = Columns()->FieldOfColumn(name) != nullptr;
    props.push_back({name, d->DisplayLabel(), d->GetView(View())->Visible(), hasColumn});
  }
  const int fontSize = Font()->Size();
  const orvdbgrid::TTitleLayout layout =
      orvdbgrid::BuildGroupTitles(props, VisibleFields(), IsSumTitle(), fontSize);
  titles->Clear();
  // With no levels the titles stay cleared.
  if (layout.Levels == 0) return;
  for (const orvdbgrid::TPlacedTitle& t : layout.Titles) {
    // A title can only go into an existing level, where it is appended, or open the next level at
    // position 0.
    if (t.Level > titles->LevelCount()) continue;
    titles->AddTitle(t.Level, t.Level < titles->LevelCount() ? titles->TitleCount(t.Level) : 0,
                     t.Title);
  }
  // Clearing the mark keeps this rebuild from counting as a hand change, which would otherwise
  // block the next rebuild.
  titles->SetModified(false);
  UpdateTitleRows();
  AdjustHeights();
}

void TOrvDBGrid::Paint() {
  TOrvFlatDBGrid::Paint();
  // The grid draws each cell's lines after the cell, so the lines of the columns a group
  // title spans would cross it: each group title is drawn once more, from the first column
  // of its span that shows, over those lines.
  TExtendedTitles* t = ExtendedTitles();
  if (Flipped() || t->LevelCount() == 0 || !Options().Contains(dgTitles)) return;
  // The last fixed row holds the column titles. Group rows count down from it: with 3 fixed rows,
  // row 1 is level 0 and row 0 is level 1.
  for (int row = 0; row + 1 < GetFixedRows(); ++row) {
    const int level = GetFixedRows() - row - 2;
    if (level < 0 || level >= t->LevelCount()) continue;
    for (int i = 0; i < t->TitleCount(level); ++i) {
      for (int v = t->FirstVector(level, i); v <= t->FieldIndex(level, i); ++v) {
        const int col = VectorToGrid(v);
        const TRect r = CellRect(col, row);
        // An empty rect means the column is scrolled out of view, so the next column of the span
        // is tried.
        if (r.IsEmpty()) continue;
        DrawCell(col, row, r, TGridDrawState{gdFixed});
        break;
      }
    }
  }
}
