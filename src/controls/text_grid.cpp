/*
 * Builds a text grid in layers. TFlippedGrid maps records and vectors onto rows and columns, or
 * the other way round when flipped. Vectors and their titles keep each property together with a
 * flag bit: an unflagged property falls back to a default taken from the owning vector or grid.
 * TTextVectors joins the vectors to the grid, opens a layout for each added vector and turns item
 * updates into repaints. TTextGrid owns the style formats, the title collection and the glyph
 * list, and paints cell content: it fits text with dots, draws images and glyphs, and centres
 * multi-line text vertically.
 */
#include "text_grid.h"

#include "controls/control_registration.h"
#include "core/routines.h"
#include "core/routines_forms.h"

#include <algorithm>

// ---- TOrvFirstGrid -------------------------------------------------------------------

ORV_DESCRIBE(TOrvFirstGrid) {}

// While the grid is hidden, layout recalculation is skipped entirely.
void TOrvFirstGrid::VisualChange() {
  if (!Visible()) return;
  TCustomGrid::VisualChange();
}

// ---- TFlippedGrid --------------------------------------------------------------------

ORV_DESCRIBE(TFlippedGrid) {
  c.Prop("Flipped", &TFlippedGrid::Flipped, &TFlippedGrid::SetFlipped).Default(0);
}

void TFlippedGrid::SetFlipped(bool v) {
  if (v == flipped_) return;
  // The axes trade places: counts and fixed parts go with them.
  const int cols = ColCount(), rows = RowCount(), fc = FixedCols(), fr = FixedRows();
  flipped_ = v;
  // Each new count is at least one more than the fixed part it will carry, and each fixed count is
  // then clamped below its count, so one scrolling line always remains. Example: 5 cols (1 fixed)
  // and 20 rows (1 fixed) become 20 cols and 5 rows, each with 1 fixed.
  SetColCount(std::max(rows, fr + 1));
  SetRowCount(std::max(cols, fc + 1));
  SetFixedCols(std::min(fr, ColCount() - 1));
  SetFixedRows(std::min(fc, RowCount() - 1));
}

void TFlippedGrid::SetRecordCount(int n) {
  // At least one record line beyond the fixed part. In a flipped grid, records lie along columns.
  n = std::max(n, GetFixedRows() + 1);
  flipped_ ? SetColCount(n) : SetRowCount(n);
}

void TFlippedGrid::SetVectorCount(int n) {
  n = std::max(n, GetFixedVectors() + 1);
  flipped_ ? SetRowCount(n) : SetColCount(n);
}

void TFlippedGrid::SetFixedRecords(int n) {
  // Growing the count lays the grid out again; a grid without height (on a hidden page) then
  // sizes its records by the fixed part, which must already be the one coming.
  const int before = comingFixed_;
  comingFixed_ = n;
  try {
    // comingFixed_ is restored on both paths, so a failed resize leaves the previous value in
    // place.
    if (GetRecordCount() < n + 1) SetRecordCount(n + 1);
  } catch (...) {
    comingFixed_ = before;
    throw;
  }
  comingFixed_ = before;
  // The fixed part is set only after the count has grown, so a non-fixed line always follows it.
  flipped_ ? SetFixedCols(n) : SetFixedRows(n);
}

void TFlippedGrid::SetFixedVectors(int n) {
  if (GetVectorCount() < n + 1) SetVectorCount(n + 1);
  flipped_ ? SetFixedRows(n) : SetFixedCols(n);
}

void TFlippedGrid::SetTopRecord(int i) {
  const int p = RecordToGrid(i);
  flipped_ ? SetLeftCol(p) : SetTopRow(p);
}

TGridCoord TFlippedGrid::GridToLogical(int col, int row) const {
  // X of the result is the vector, Y is the record, whichever axis each lies on.
  const int vectorPos = flipped_ ? row : col;
  const int recordPos = flipped_ ? col : row;
  return TGridCoord{GridToVector(vectorPos), GridToRecord(recordPos)};
}

TGridCoord TFlippedGrid::MouseToLogical(int x, int y) const {
  const TGridCoord cell = MouseCoord(x, y);
  return GridToLogical(cell.X, cell.Y);
}

// ---- Titles --------------------------------------------------------------------------

ORV_DESCRIBE(TTextTitle) {
  // A caption is written only when the vector flags it as set and it differs from the vector's
  // default. Without a vector it is never written.
  c.Prop("Caption", &TTextTitle::Caption, &TTextTitle::SetCaption).StoredWhen([](const TObject* o) {
    auto* t = static_cast<const TTextTitle*>(o);
    TTextVector* v = t->Vector();
    return v != nullptr && (v->Flags() & TTextVector::vfCaption) != 0 &&
           t->Caption() != v->GetDefaultCaption();
  });
  c.Prop("IndIndex", &TTextTitle::IndIndex, &TTextTitle::SetIndIndex)
      .StoredWhen([](const TObject* o) {
        auto* t = static_cast<const TTextTitle*>(o);
        TTextVector* v = t->Vector();
        return v != nullptr && (v->Flags() & TTextVector::vfIndIndex) != 0 &&
               t->IndIndex() != v->GetDefaultIndIndex();
      });
  c.Prop("IndOffset", &TTextTitle::IndOffset, &TTextTitle::SetIndOffset)
      .StoredWhen([](const TObject* o) {
        auto* t = static_cast<const TTextTitle*>(o);
        TTextVector* v = t->Vector();
        return v != nullptr && (v->Flags() & TTextVector::vfIndOffset) != 0 &&
               t->IndOffset() != v->GetDefaultIndOffset();
      });
}
ORV_DESCRIBE(TPassthroughVectorTitle) {}

TTextVector* TTextTitle::Vector() const { return dynamic_cast<TTextVector*>(Parent()); }

QString TTextTitle::Caption() const {
  TTextVector* v = Vector();
  // Without a vector, the title's own field is used. With a vector but no caption flag, the
  // vector's default caption is used.
  if (v == nullptr || (v->Flags() & TTextVector::vfCaption) != 0) return caption_;
  return v->GetDefaultCaption();
}

void TTextTitle::SetCaption(const QString& value) {
  TTextVector* v = Vector();
  // The early return applies only when the caption is already flagged and equal. A first
  // assignment sets the flag even if the value matches the default.
  if (v != nullptr && (v->Flags() & TTextVector::vfCaption) != 0 && caption_ == value) return;
  caption_ = value;
  if (v == nullptr) return;
  v->SetFlag(TTextVector::vfCaption);
  // No change is reported while the collection is inside BeginUpdate.
  if (v->Collection() != nullptr && v->Collection()->UpdateCount() == 0)
    ReportChange(false);  // the vector's collection hears that the vector changed
}

int TTextTitle::IndIndex() const {
  TTextVector* v = Vector();
  if (v == nullptr || (v->Flags() & TTextVector::vfIndIndex) != 0) return indIndex_;
  return v->GetDefaultIndIndex();
}

void TTextTitle::SetIndIndex(int value) {
  // The indent setters always set the flag but report no change.
  indIndex_ = value;
  if (TTextVector* v = Vector()) v->SetFlag(TTextVector::vfIndIndex);
}

int TTextTitle::IndOffset() const {
  TTextVector* v = Vector();
  if (v == nullptr || (v->Flags() & TTextVector::vfIndOffset) != 0) return indOffset_;
  return v->GetDefaultIndOffset();
}

void TTextTitle::SetIndOffset(int value) {
  indOffset_ = value;
  if (TTextVector* v = Vector()) v->SetFlag(TTextVector::vfIndOffset);
}

TTextFormat* TTextTitle::GetOwnerFormat() {
  TTextVector* v = Vector();
  TTextGrid* g = v != nullptr ? v->Grid() : nullptr;
  // A title takes its inherited look from the grid's FixedFormat, not from the data format.
  return g != nullptr ? g->FixedFormat() : TTextFormat::GetOwnerFormat();
}

void TTextTitle::Reset() {
  caption_.clear();
  indIndex_ = -1;
  indOffset_ = -1;
  // Clearing the flags makes every getter fall back to the vector's defaults again.
  if (TTextVector* v = Vector())
    v->ClearFlags(TTextVector::vfCaption | TTextVector::vfIndIndex | TTextVector::vfIndOffset);
  TTextFormat::Reset();
}

void TTextTitle::Assign(TPersistent* source) {
  TTextFormat::Assign(source);
  auto* src = dynamic_cast<TTextTitle*>(source);
  if (src == nullptr) return;
  TTextVector* sv = src->Vector();
  // Only properties flagged on the source's vector are copied. A source without a vector passes on
  // its format alone.
  const quint32 flags = sv != nullptr ? sv->Flags() : 0;
  if ((flags & TTextVector::vfCaption) != 0) SetCaption(src->caption_);
  if ((flags & TTextVector::vfIndIndex) != 0) SetIndIndex(src->indIndex_);
  if ((flags & TTextVector::vfIndOffset) != 0) SetIndOffset(src->indOffset_);
}

// ---- Vectors -------------------------------------------------------------------------

ORV_DESCRIBE(TTextVector) {
  c.Prop("ImageDisplay", &TTextVector::ImageDisplay, &TTextVector::SetImageDisplay)
      .StoredWhen([](const TObject* o) {
        return (static_cast<const TTextVector*>(o)->Flags() & TTextVector::vfImageDisplay) != 0;
      });
  c.Prop("ReadOnly", &TTextVector::ReadOnly, &TTextVector::SetReadOnly)
      .StoredWhen([](const TObject* o) {
        return (static_cast<const TTextVector*>(o)->Flags() & TTextVector::vfReadOnly) != 0;
      });
  c.Prop("Title", &TTextVector::Title, &TTextVector::SetTitle);
  c.Prop("Width", &TTextVector::Width, &TTextVector::SetWidth).StoredWhen([](const TObject* o) {
    return (static_cast<const TTextVector*>(o)->Flags() & TTextVector::vfWidth) != 0;
  });
  c.Prop("Visible", &TTextVector::Visible, &TTextVector::SetVisible).Default(1);
}

TTextVector::TTextVector(TCollection* collection) : TTextFormat(collection) {}

TTextVector::~TTextVector() {
  if (title_ != nullptr) {
    // title_ is cleared before Free, so nothing reached while the title is freed finds the pointer
    // still set.
    TTextTitle* t = title_;
    title_ = nullptr;
    t->Free();
  }
}

void TTextVector::AfterConstruction() {
  TTextGrid* g = Grid();
  auto* vs = dynamic_cast<TTextVectors*>(Collection());
  // When the collection reports a pending layout, opened by Notify on cnAdded, no second one is
  // begun. The EndLayout below then closes the one already open.
  const bool pending = vs != nullptr && vs->TakePendingLayout();
  if (g != nullptr && !pending) g->BeginLayout();
  TTextFormat::AfterConstruction();
  // The title joins the grid's title collection. With no grid it is created in no collection.
  title_ = CreateTitle(g != nullptr ? g->Titles() : nullptr);
  visible_ = true;
  if (g != nullptr) g->EndLayout();
}

TTextGrid* TTextVector::Grid() const {
  auto* vs = dynamic_cast<TTextVectors*>(Collection());
  return vs != nullptr ? vs->Grid() : nullptr;
}

TTextTitle* TTextVector::CreateTitle(TCollection* collection) {
  auto* t = new TTextTitle(collection, this);
  t->AfterConstruction();
  return t;
}

bool TTextVector::GetReadOnly() const {
  // An unflagged vector follows the grid's read-only state.
  return (flags_ & vfReadOnly) != 0 ? readOnly_ : GetDefaultReadOnly();
}

bool TTextVector::GetDefaultReadOnly() const {
  TTextGrid* g = Grid();
  return g != nullptr && g->GetReadOnly();
}

int TTextVector::GetDefaultWidth() const {
  TTextGrid* g = Grid();
  // Without a grid, the default width is 64.
  return g != nullptr ? g->DefaultColWidth() : 64;
}

int TTextVector::Width() const {
  TTextGrid* g = Grid();
  // A hidden vector reports width -1 in an unflipped grid, where vectors are columns.
  if (!visible_ && g != nullptr && !g->Flipped()) return -1;
  return (flags_ & vfWidth) != 0 ? width_ : GetDefaultWidth();
}

void TTextVector::SetImageDisplay(bool v) {
  if ((flags_ & vfImageDisplay) != 0 && imageDisplay_ == v) return;
  imageDisplay_ = v;
  flags_ |= vfImageDisplay;
  Changed(false);
}

void TTextVector::SetReadOnly(bool v) {
  if ((flags_ & vfReadOnly) != 0 && readOnly_ == v) return;
  readOnly_ = v;
  flags_ |= vfReadOnly;
  Changed(false);
}

void TTextVector::SetWidth(int v) {
  // Setting the default width on an unflagged vector keeps it unflagged, so it keeps following the
  // grid's default. Changed is called in either case.
  if (!((flags_ & vfWidth) == 0 && v == GetDefaultWidth())) {
    width_ = v;
    flags_ |= vfWidth;
  }
  Changed(false);
}

void TTextVector::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  TTextGrid* g = Grid();
  // With CustomVisibleUpdate on, visibility changes send no notification, and the owner of the
  // grid must update it.
  if (g == nullptr || !g->CustomVisibleUpdate()) Changed(true);
}

void TTextVector::AssignVector(TTextVector* source) {
  // Only the source's flagged width and read-only values are copied. Visibility is copied
  // directly, without a notification.
  if ((source->flags_ & vfWidth) != 0) SetWidth(source->width_);
  if ((source->flags_ & vfReadOnly) != 0) SetReadOnly(source->readOnly_);
  if (title_ != nullptr && source->title_ != nullptr) title_->Assign(source->title_);
  visible_ = source->visible_;
}

TTextFormat* TTextVector::GetOwnerFormat() {
  TTextGrid* g = Grid();
  return g != nullptr ? g->Format() : TTextFormat::GetOwnerFormat();
}

void TTextVector::Reset() {
  if (title_ != nullptr) title_->Reset();
  TTextFormat::Reset();
}

void TTextVector::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TTextVector*>(source);
  // A source of another class copies only format settings. One of the same class is reset and then
  // copied inside BeginUpdate, so the collection hears a single update even on failure.
  if (src == nullptr || src->ClassType() != ClassType()) {
    TTextFormat::Assign(source);
    return;
  }
  TCollection* c = Collection();
  if (c != nullptr) c->BeginUpdate();
  try {
    Reset();
    AssignVector(src);
  } catch (...) {
    if (c != nullptr) c->EndUpdate();
    throw;
  }
  if (c != nullptr) c->EndUpdate();
}

ORV_DESCRIBE(TTextVectors) {}

TTextVectors::TTextVectors(TTextGrid* grid, TClass itemClass)
    : TNamedCollection(itemClass, grid), grid_(grid) {}

TTextVector* TTextVectors::Vector(int index) const {
  return dynamic_cast<TTextVector*>(ItemOrNil(index));
}

bool TTextVectors::HasOwnTitles() const {
  // Decided by the first vector alone: an empty collection reports false.
  TTextVector* first = Vector(0);
  return first != nullptr && dynamic_cast<TPassthroughVectorTitle*>(first->Title()) == nullptr;
}

void TTextVectors::Notify(TCollectionItem* item, TCollectionNotification action) {
  TNamedCollection::Notify(item, action);
  // Each added vector opens a grid layout and counts it as pending, for AfterConstruction to
  // close.
  if (action == cnAdded && grid_ != nullptr) {
    grid_->BeginLayout();
    ++pendingLayouts_;
  }
}

void TTextVectors::Update(TCollectionItem* item) {
  // Updates are ignored while the grid loads or when the collection has no grid. An item update
  // repaints that one vector; a null item means the whole set changed.
  if (grid_ == nullptr || grid_->ComponentState().Contains(csLoading)) return;
  if (item != nullptr)
    grid_->VectorUpdated(dynamic_cast<TTextVector*>(item));
  else
    grid_->VectorsChanged();
}

// ---- TTextGrid -----------------------------------------------------------------------

ORV_DESCRIBE(TTextGrid) {
  c.Prop("CustomVisibleUpdate", &TTextGrid::CustomVisibleUpdate, &TTextGrid::SetCustomVisibleUpdate)
      .Default(0);
  c.Prop("Images", &TTextGrid::Images, &TTextGrid::SetImages);
  c.Prop("FixedColor", &TTextGrid::GridFixedColor, &TTextGrid::SetGridFixedColor)
      .Type(TColorType())
      .Stored(false);
  c.Prop("TitleFont", &TTextGrid::TitleFont, &TTextGrid::SetTitleFont).Stored(false);
  // The index passed to IsFormatStored follows the order in which the constructor adds the style
  // formats.
  c.Prop("Format", &TTextGrid::Format, &TTextGrid::SetFormat)
      .StoredWhen(&TTextGrid::IsFormatStored<0>);
  c.Prop("FixedFormat", &TTextGrid::FixedFormat, &TTextGrid::SetFixedFormat)
      .StoredWhen(&TTextGrid::IsFormatStored<1>);
  c.Prop("GroupFormat", &TTextGrid::GroupFormat, &TTextGrid::SetGroupFormat)
      .StoredWhen(&TTextGrid::IsFormatStored<2>);
  c.Prop("GroupFixedFormat", &TTextGrid::GroupFixedFormat, &TTextGrid::SetGroupFixedFormat)
      .StoredWhen(&TTextGrid::IsFormatStored<3>);
  c.Prop("SunkFormat", &TTextGrid::SunkFormat, &TTextGrid::SetSunkFormat)
      .StoredWhen(&TTextGrid::IsFormatStored<4>);
  c.Prop("SunkFixedFormat", &TTextGrid::SunkFixedFormat, &TTextGrid::SetSunkFixedFormat)
      .StoredWhen(&TTextGrid::IsFormatStored<5>);
  c.Prop("HighlightFormat", &TTextGrid::HighlightFormat, &TTextGrid::SetHighlightFormat)
      .StoredWhen(&TTextGrid::IsFormatStored<6>);
}

TTextGrid::TTextGrid(TComponent* owner) : TFlippedGrid(owner) {
  LoadGlyphs();
  SetParentFont(false);
  formats_ = new TTextFormats(nullptr);
  titles_ = new TNamedCollection(TTextTitle::StaticClass());
  AddStyleFormat("BaseFormat");
  SetGridColor(0xE1FFFF);
  // The font colour is set before the remaining formats are added, since each new format copies
  // the grid font. The default row height is measured last, from the finished format.
  Font()->SetColor(0);
  for (const char* name : {"FixedFormat", "GroupFormat", "GroupFixedFormat", "SunkFormat",
                           "SunkFixedFormat", "HighlightFormat"})
    AddStyleFormat(name);
  SetParentColor(false);
  SetDefaultRowHeight(GetTextRowHeight(Format()));
}

TTextGrid::~TTextGrid() {
  if (vectors_ != nullptr) {
    // The vectors are detached from the grid before being freed, so their teardown does not reach
    // back into a grid that is being destroyed.
    vectors_->SetGrid(nullptr);
    vectors_->Free();
  }
  titles_->Free();
  formats_->Free();
  glyphs_->Free();
}

bool TTextGrid::FormatStored(const TObject* grid, int i) {
  TTextFormat* f = static_cast<const TTextGrid*>(grid)->Formats(i);
  // An unnamed format is written when changed. A named one is written when its style is missing or
  // looks different.
  if (f->GetName().isEmpty()) return f->IsChanged();
  TTextStyle* s = TextStyles()->FindStyle(f->GetName());
  return s == nullptr || !f->SameLook(s->Format());
}

void TTextGrid::AfterConstruction() {
  TFlippedGrid::AfterConstruction();
  // Vectors are created here rather than in the constructor, so a CreateVectors override of a
  // derived grid is the one called.
  Vectors();
}

TTextVectors* TTextGrid::Vectors() {
  if (vectors_ == nullptr) {
    vectors_ = CreateVectors();
    vectors_->SetGrid(this);
  }
  return vectors_;
}

TTextVectors* TTextGrid::CreateVectors() {
  return new TTextVectors(this, TTextVector::StaticClass());
}

void TTextGrid::AddStyleFormat(const char* styleName) {
  auto* f = static_cast<TTextFormat*>(formats_->Add());
  f->SetName(QLatin1String(styleName));
  f->Font()->ChangeCallback = nullptr;
  f->Font()->Assign(Font());
  if (TTextStyle* s = TextStyles()->FindStyle(QLatin1String(styleName))) f->Assign(s->Format());
  // The assignment above may mark the font through its handler; that is wanted.
  f->OnChange.Bind<&TTextGrid::VectorChanged>(this);
}

void TTextGrid::LoadGlyphs() {
  static const char* const names[10] = {
      "ORVGPLUS",     "ORVGMINUS",      "ORVGARROW",    "ORVGEDIT",     "ORVGINSERT",
      "ORVGMULTIDOT", "ORVGMULTIARROW", "ORVGUNSORTED", "ORVGSORTEDAZ", "ORVGSORTEDZA"};
  // Control resources are registered at most once per process, on the first bitmap that cannot be
  // found; then the lookup is retried.
  static bool registered = false;
  glyphs_ = new TCustomImageList(nullptr);  // not a child: never written with the grid
  for (int i = 0; i < 10; ++i) {
    TBitmap b;
    bool found = BitmapFromResource(QLatin1String(names[i]), &b);
    if (!found && !registered) {
      registered = true;
      RegisterControlResources();
      found = BitmapFromResource(QLatin1String(names[i]), &b);
    }
    if (!found) continue;
    // The list's size comes from the first bitmap, and only when that bitmap was found.
    if (i == 0) {
      glyphs_->SetWidth(b.Width());
      glyphs_->SetHeight(b.Height());
    }
    glyphs_->AddMasked(&b, 0x008080);
  }
}

void TTextGrid::SetGridColor(TColor v) {
  SetColor(v);
  // Both the control and the base format take the colour, so empty areas and data cells match.
  Format()->SetColor(v);
}

void TTextGrid::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = v;
  // The free notification clears images_ in Notification when the list is destroyed, so no
  // dangling pointer is kept.
  if (images_ != nullptr) images_->FreeNotification(this);
  Invalidate();
}

void TTextGrid::Notification(TComponent* component, TOperation operation) {
  TFlippedGrid::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

void TTextGrid::VectorChanged(TObject* sender) {
  (void)sender;
  if (ComponentState().Contains(csLoading)) return;
  // With fixed rows present, titles may need to be rebuilt, so the whole vector set is refreshed;
  // otherwise only the layout is redone.
  if (GetFixedRows() > 0)
    VectorsChanged();
  else
    VisualChange();
}

// The grid is read-only when the flag is set or the editing option is off.
bool TTextGrid::GetReadOnly() const { return readOnlyFlag_ || !Options().Contains(goEditing); }

void TTextGrid::VectorUpdated(TTextVector* vector) {
  if (vector == nullptr) return;
  InvalidateVector(VectorToGrid(vector->Index()));
}

int TTextGrid::GetTextRowHeight(TTextFormat* format) {
  TCanvas* canvas = MeasureCanvas();
  TFont saved;
  saved.Assign(canvas->Font());
  canvas->Font()->Assign(format->Font());
  // Example: a text height of 13 gives 18, and with horizontal lines of width 1 the result is 19.
  // The canvas font is restored afterwards.
  int h = canvas->TextHeight(QStringLiteral("Fj")) + 5;
  canvas->Font()->Assign(&saved);
  if (Options().Contains(goHorzLine)) h += GridLineWidth();
  return h;
}

void TTextGrid::SetCellColors(TTextFormat* format, TColor fontColor) {
  Canvas()->Brush()->SetColor(format->Color());
  // A fontColor of -1 means the format's own font colour.
  Canvas()->Font()->SetColor(fontColor == -1 ? format->Font()->Color() : fontColor);
}

void TTextGrid::DrawAlignedText(TRect rect, TTextFormat* vector, const QString& text,
                                TAlignment alignment) {
  TCanvas* canvas = Canvas();
  // A caption of several lines is centred as a block; a break is CR, LF or both.
  int lines = 1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // A CR directly followed by LF counts once, at the LF. So "a\r\nb" gives 2 lines and "a\rb\nc"
    // gives 3.
    if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) ++lines;
  }
  const int th = canvas->TextHeight(text) * lines;
  // Text is centred only when shorter than the cell. Example: cell height 40 and text 26 move Top
  // down by 7; taller text starts at the top.
  if (th < rect.Height()) rect.Top += (rect.Height() - th) / 2;
  // The cell has just been filled with the brush's colour: the text needs no fill of its own.
  TBrush* brush = canvas->Brush();
  const TBrushStyle style = brush->Style();
  brush->SetStyle(bsClear);
  try {
    // A flipped grid always aligns left, ignoring the requested alignment.
    orvlib::DrawCellText(canvas, rect, text, Flipped() ? taLeftJustify : alignment,
                         vector->Layout());
  } catch (...) {
    brush->SetStyle(style);
    throw;
  }
  brush->SetStyle(style);
}

QString TTextGrid::FitText(const QString& text, int width, int reserve, int& margin,
                           bool& truncated) {
  TCanvas* canvas = MeasureCanvas();
  truncated = false;
  if (text.isEmpty()) return text;  // dots alone would stand for nothing
  const int textWidth = canvas->TextWidth(text);
  // Three tries in turn. Whole text with margin and reserve: unchanged. Then without the margin,
  // which is reported back as 0. Then truncated with dots. Example: width 100, reserve 0, margin
  // 10, text 90: 100 < 103, width becomes 98, 98 >= 93, so the text is kept and margin is 0.
  if (width >= textWidth + reserve + margin + 3) return text;
  width = width - reserve - 2;
  margin = 0;
  if (width >= textWidth + 3) return text;
  const QString dots = QStringLiteral("...");
  const int limit = width - 3;
  auto fits = [&](qsizetype n) { return canvas->TextWidth(text.left(n) + dots) <= limit; };
  // The longest prefix (one character at least) that still fits with the dots. Widths grow
  // with the prefix: the search starts where the text's average character width puts the
  // end (the dots about two characters wide), gallops away from there until it has the end
  // between two prefixes, and halves that range: two measurements for most cells, and a few
  // for a long text of uneven characters, never one per character.
  qsizetype keep = text.size();
  if (text.size() > 1) {
    const qsizetype last = text.size() - 1;
    // Example: limit 60, 20 characters, text width 120: 60*20/120 - 2 = 8, clamped into [1, last].
    const qsizetype guess = std::clamp<qsizetype>(
        qsizetype(qint64(limit) * text.size() / std::max(1, textWidth)) - 2, 1, last);
    qsizetype lo = 1, hi = last;  // the prefix is in [lo, hi]; lo fits unless it is 1
    if (fits(guess)) {
      lo = guess;
      // Steps of 1, 2, 4 and so on move up from the guess until a prefix overflows. The range just
      // below it is then left for halving.
      for (qsizetype step = 1; lo < last; step *= 2) {
        const qsizetype next = std::min(last, lo + step);
        if (!fits(next)) {
          hi = next - 1;
          break;
        }
        lo = next;
      }
    } else {
      hi = guess - 1;
      // Steps of 1, 2, 4 and so on move down from the guess. Length 1 is never measured, since it
      // is the floor kept regardless.
      for (qsizetype step = 1; hi > 1; step *= 2) {
        const qsizetype probe = std::max<qsizetype>(1, guess - step);
        if (probe == 1) break;
        if (fits(probe)) {
          lo = probe;
          break;
        }
        hi = probe - 1;
      }
    }
    while (lo < hi) {
      // The upper midpoint makes lo = mid always progress, so the loop ends.
      const qsizetype mid = lo + (hi - lo + 1) / 2;
      if (fits(mid))
        lo = mid;
      else
        hi = mid - 1;
    }
    keep = lo;
  }
  QString result = text.left(keep) + dots;
  truncated = true;
  // A short result, such as one character plus dots or a one-character text plus dots, is cut from
  // the end while too wide, keeping at least one character. Example: "W..." becomes "W..", then
  // "W.", then "W".
  if (result.size() <= 4) {
    for (qsizetype n = result.size() - 1; n > 0 && canvas->TextWidth(result) > limit; --n)
      result.chop(1);
  }
  return result;
}

void TTextGrid::DrawCellImage(TRect& rect, TTextFormat* format, int imageIndex, int slot,
                              TCustomImageList* list, int& width, int extra, int offset) {
  if (!Visible()) return;
  const int imageWidth = list != nullptr ? list->Width() : 0;
  // A nonzero width asks only for the list's image width; nothing is painted.
  if (width != 0) {
    width = imageWidth;
    return;
  }
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(format->Color());
  canvas->FillRect(rect);
  format->DrawBorders(canvas, rect);
  if (list != nullptr && imageIndex >= 0 && imageIndex < list->Count()) {
    // Glyphs 8 and 9 always go to the first slot.
    if (list == glyphs_ && (imageIndex == 8 || imageIndex == 9)) slot = 0;
    const int x = rect.Left + slot * imageWidth + offset;
    const int y = rect.Top + (rect.Height() - list->Height()) / 2;
    list->Draw(canvas, x, y, imageIndex, true);
  } else {
    extra = 0;
  }
  // Example: image width 16, slot 1, offset 2, extra 3 move Left by 37. Extra is dropped when no
  // image was drawn.
  rect.Left += (slot + 1) * imageWidth + offset + extra;
}

void TTextGrid::DrawDataContent(TRect rect, TTextFormat* format, TTextVector* vector,
                                const QString& text, int glyphIndex, int glyphSlot,
                                TColor fontColor, TAlignment alignment) {
  if (!Visible()) return;
  if (images_ != nullptr && vector != nullptr && vector->ImageDisplay()) {
    bool ok = false;
    const int n = text.toInt(&ok);
    // When image display is on and the text is an integer, it is the index of an image in Images,
    // and no text is painted.
    if (ok) {
      int w = 0;
      DrawCellImage(rect, format, n, 0, images_, w, 0, 0);
      return;
    }
  }
  Canvas()->Font()->Assign(format->Font());
  int margin = 10;
  bool truncated = false;
  // The margin of 10 is kept only when the cell has room for it.
  const QString fitted = FitText(text, rect.Width() + 1, 0, margin, truncated);
  int w = 0;
  if (glyphIndex >= 0) {
    // With a glyph, DrawCellImage fills the cell and moves Left past the glyph, so the text starts
    // after it.
    DrawCellImage(rect, format, glyphIndex, glyphSlot, glyphs_, w, 0, 0);
  } else {
    Canvas()->Brush()->SetColor(format->Color());
    Canvas()->FillRect(rect);
    format->DrawBorders(Canvas(), rect);
  }
  SetCellColors(format, fontColor);
  DrawAlignedText(rect, vector != nullptr ? vector : format, fitted, alignment);
}

void TTextGrid::DrawTitleContent(TRect rect, TTextFormat* format, TTextVector* vector,
                                 const QString& text, int glyphIndex, TColor fontColor,
                                 TAlignment alignment) {
  if (!Visible()) return;
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(format->Color());
  canvas->FillRect(rect);
  format->DrawBorders(canvas, rect);
  // In an unflipped grid, glyphs 8 and 9 sit at the right edge. The caption then goes left-aligned
  // into the space that remains.
  if (!Flipped() && (glyphIndex == 8 || glyphIndex == 9) && glyphIndex < glyphs_->Count()) {
    const int gw = glyphs_->Width();
    glyphs_->Draw(canvas, rect.Right - gw - 2, rect.Top + (rect.Height() - glyphs_->Height()) / 2,
                  glyphIndex, true);
    rect.Right -= gw + 2;
    alignment = taLeftJustify;
  }
  canvas->Font()->Assign(format->Font());
  SetCellColors(format, fontColor);
  DrawAlignedText(rect, vector != nullptr ? static_cast<TTextFormat*>(vector) : format, text,
                  alignment);
}

void TTextGrid::DrawGlyphContent(TRect rect, TTextFormat* format, const QString& text,
                                 int glyphIndex) {
  if (!Visible()) return;
  int w = 0;
  // The glyph takes slot 0. The text follows with the format's own alignment and layout, without
  // fitting or vertical centring.
  DrawCellImage(rect, format, glyphIndex, 0, glyphs_, w, 0, 0);
  Canvas()->Font()->Assign(format->Font());
  SetCellColors(format, -1);
  orvlib::DrawCellText(Canvas(), rect, text, format->Alignment(), format->Layout());
}
