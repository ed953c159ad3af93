/*
 * Holds the shared base of the data grids and their bookmark list. Options set by forms and
 * scripts are translated into the base grid's options, and a change to a layout-related option
 * rebuilds the vectors. BeginLayout and EndLayout nest through layoutCount_; only the outermost
 * close calls RebuildVectors, and each bracket also holds the update lock that UpdatesAllowed
 * reports. The bookmark list keeps selected records sorted by CompareBookmarks and caches the last
 * lookup, which every change to the list invalidates.
 */
#include "custom_grid.h"

ORV_DESCRIBE(TOrvVector) {}
ORV_DESCRIBE(TOrvGridVectors) {}
ORV_DESCRIBE(TOrvCustomGrid) {}

TOrvCustomGrid::TOrvCustomGrid(TComponent* owner) : TSimpleGrid(owner) {
  // PlatformOptions may strip flags from its argument, so a copy is passed and options_ stays as
  // declared.
  TOrvDBGridOptions o = options_;
  TCustomGrid::SetOptions(PlatformOptions(o));
  SetParentColor(false);
}

TTextVectors* TOrvCustomGrid::CreateVectors() {
  return new TOrvGridVectors(this, TOrvVector::StaticClass());
}

// Row selection rules out editing: {dgRowSelect, dgEditing} gives only goRowSelect and leaves
// value as {dgRowSelect}. Because value is changed in place, the caller also stores that reduced
// set.
TGridOptions TOrvCustomGrid::PlatformOptions(TOrvDBGridOptions& value) {
  TGridOptions o;
  if (value.Contains(dgColLines)) o += TGridOptions{goFixedVertLine, goVertLine};
  if (value.Contains(dgRowLines)) o += TGridOptions{goFixedHorzLine, goHorzLine};
  if (value.Contains(dgColumnResize)) o += TGridOptions{goColSizing, goColMoving};
  if (value.Contains(dgTabs)) o.Include(goTabs);
  if (value.Contains(dgRowSelect)) {
    o.Include(goRowSelect);
    value -= TOrvDBGridOptions{dgEditing, dgAlwaysShowEditor};
  }
  if (value.Contains(dgEditing)) o.Include(goEditing);
  if (value.Contains(dgAlwaysShowEditor)) o.Include(goAlwaysShowEditor);
  return o;
}

void TOrvCustomGrid::SetOptions(TOrvDBGridOptions value) {
  if (value == options_) return;
  const TGridOptions platform = PlatformOptions(value);
  TCustomGrid::SetOptions(platform);
  const TOrvDBGridOptions old = options_;
  // Runs while options_ still holds the old set, before multi-selection is switched off.
  if (old.Contains(dgMultiSelect) && !value.Contains(dgMultiSelect)) ClearSelection();
  options_ = value;
  const TOrvDBGridOptions layout{dgEditing,   dgAlwaysShowEditor,   dgTitles,
                                 dgIndicator, dgColLines,           dgRowLines,
                                 dgRowSelect, dgAlwaysShowSelection};
  // This is the symmetric difference, so a rebuild happens only when a layout option was added or
  // removed. Options such as dgTabs or dgConfirmDelete never rebuild.
  const TOrvDBGridOptions changed = (old - value) + (value - old);
  if (!(changed * layout).Empty()) VectorsChanged();
}

void TOrvCustomGrid::BeginLayout() {
  BeginUpdateLock();
  // Only the outermost bracket suspends the vectors' updates; the update lock is counted for every
  // level.
  if (layoutCount_ == 0) Vectors()->BeginUpdate();
  ++layoutCount_;
}

// A close with no open bracket is ignored. If the rebuild throws, the bracket is still closed
// before rethrowing, so both counters stay balanced.
void TOrvCustomGrid::CloseBracket(bool rebuild) {
  if (layoutCount_ == 0) return;
  auto close = [this] {
    if (layoutCount_ == 1) Vectors()->EndUpdate();
    --layoutCount_;
    EndUpdateLock();
  };
  if (layoutCount_ == 1 && rebuild) {
    try {
      RebuildVectors();
    } catch (...) {
      close();
      throw;
    }
  }
  close();
}

void TOrvCustomGrid::EndLayout() { CloseBracket(true); }
void TOrvCustomGrid::EndLayoutQuiet() { CloseBracket(false); }

bool TOrvCustomGrid::TryBeginLayout() {
  // Refused inside a bracket, whose outermost close rebuilds anyway, and while the update lock is
  // held.
  if (layoutCount_ > 0 || updateLock_ > 0) return false;
  BeginLayout();
  return true;
}

void TOrvCustomGrid::VectorsChanged() {
  if (TryBeginLayout()) EndLayout();
}

QWidget* TOrvCustomGrid::CreateWidget(QWidget* parentWidget) {
  // The lock keeps editor and focus painting quiet while the widget is built, and it is released
  // even if building fails.
  BeginUpdateLock();
  QWidget* w = nullptr;
  try {
    w = TSimpleGrid::CreateWidget(parentWidget);
  } catch (...) {
    EndUpdateLock();
    throw;
  }
  EndUpdateLock();
  return w;
}

// ---- Bookmarks -----------------------------------------------------------------------

void RaiseGridError(const QString& message) { throw EFirstInvalidGridOperation(message); }

QString TOrvBookmarkList::CurrentBookmark() {
  if (!active_) RaiseGridError(QStringLiteral("No bookmark (data set closed)"));
  return QString();
}

void TOrvBookmarkList::Changed() {
  cachedBookmark_.clear();
  cachedIndex_ = -1;
  cachedFound_ = false;
}

void TOrvBookmarkList::Clear() {
  if (items_.isEmpty()) return;
  items_.clear();
  Changed();
  if (grid_ != nullptr) grid_->Invalidate();
}

// Binary search for the leftmost match; index ends as the match or the place to insert. Example:
// in [A, C], B gives index 1, false. A repeated lookup of the same bookmark answers from the cache
// until Changed clears it (cachedIndex_ -1 never hits).
bool TOrvBookmarkList::Find(const QString& bookmark, int& index) {
  if (bookmark == cachedBookmark_ && cachedIndex_ >= 0) {
    index = cachedIndex_;
    return cachedFound_;
  }
  int low = 0, high = int(items_.size()) - 1;
  bool found = false;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = CompareBookmarks(items_[middle], bookmark);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        // Keeps searching to the left, so among equal items the first one is found.
        low = middle;
      }
    }
  }
  index = low;
  cachedBookmark_ = bookmark;
  cachedIndex_ = index;
  cachedFound_ = found;
  return found;
}

bool TOrvBookmarkList::CurrentRowSelected() {
  int index = 0;
  return Find(CurrentBookmark(), index);
}

void TOrvBookmarkList::SetCurrentRowSelected(bool value) {
  const QString bookmark = CurrentBookmark();
  // The base CurrentBookmark returns an empty text, which selects nothing.
  if (bookmark.isEmpty()) return;
  int index = 0;
  // Already in the wanted state: nothing to insert or remove.
  if (Find(bookmark, index) == value) return;
  if (value)
    items_.insert(index, bookmark);
  else
    items_.removeAt(index);
  Changed();
  if (grid_ != nullptr) grid_->InvalidateCurrentVector();
}

void TOrvBookmarkList::SetActive(bool value) {
  // Bookmarks of the previous data never survive a change of the active state.
  Clear();
  active_ = value;
}

void TOrvBookmarkList::DeleteSelected() {
  DisableControls();
  try {
    // Works from the last item down so the indices still to visit stay valid after each removal.
    // If DeleteRecordAt throws, that bookmark stays listed and controls are enabled again.
    for (int i = int(items_.size()) - 1; i >= 0; --i) {
      DeleteRecordAt(items_[i]);
      items_.removeAt(i);
      Changed();
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}
