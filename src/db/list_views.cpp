/*
 * Keeps per-view display settings for the fields of a list description. Each viewed field owns one
 * field view per list view, the first being a TDefaultFieldView. Each field view is also entered
 * in the ViewFields list of the list view with the same position. Title groups link header fields
 * whose names begin with "-" to fields before them. Fields are destroyed before views, so their
 * field views can leave both lists.
 */
#include "db/list_views.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"

#include <algorithm>

// ---- Field view lists --------------------------------------------------------------------

int TFieldViewList::IndexOf(const TFieldView* view) const {
  auto it = std::find(items_.begin(), items_.end(), view);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TFieldViewList::Insert(int index, TFieldView* view) {
  // Out-of-range positions are clamped, so -1 inserts at the front and any index past the end
  // appends.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, view);
}

void TFieldViewList::Remove(const TFieldView* view) {
  auto it = std::find(items_.begin(), items_.end(), view);
  if (it != items_.end()) items_.erase(it);
}

void TFieldViewList::Move(int from, int to) {
  // Invalid source positions are ignored, including the -1 that IndexOf gives for a view not in
  // the list. The target position goes through Insert's clamping.
  if (from < 0 || from >= Count() || from == to) return;
  TFieldView* v = items_[size_t(from)];
  items_.erase(items_.begin() + from);
  Insert(to, v);
}

void TFieldViews::Clear() {
  while (!items_.empty()) items_.back()->Free();  // each view leaves the list itself
}

void TViewFields::Clear() {
  // Each view is detached from this list before Free, so its destructor does not try to remove it
  // from the list being emptied.
  while (!items_.empty()) {
    TFieldView* v = items_.back();
    items_.pop_back();
    v->viewFields_ = nullptr;
    v->Free();
  }
  IndexedCount = 0;
}

// ---- TFieldView --------------------------------------------------------------------------

TFieldView::TFieldView(TViewedFieldDesc* field) : field_(field) {
  if (field_ == nullptr) return;
  // n is the field's view count before adding, which is this view's position. It picks the list
  // view with the same index, which GetItem creates when missing; a field's third view (n = 2)
  // joins the ViewFields of list view 2.
  const int n = field_->FieldViews()->Count();
  field_->FieldViews()->Add(this);
  TViewedListDesc* list = field_->ViewedList();
  if (list != nullptr && list->Views() != nullptr) {
    viewFields_ = list->Views()->GetItem(n)->ViewFields();
    index_ = viewFields_->Count();
    viewFields_->Add(this);
    indexed_ = true;
  }
}

TFieldView::~TFieldView() {
  if (field_ != nullptr) field_->FieldViews()->Remove(this);
  if (viewFields_ != nullptr) {
    // IndexedCount is lowered only when this view sits within the first IndexedCount positions of
    // the list.
    if (indexed_ && viewFields_->IndexedCount > 0 && viewFields_->IndexOf(this) >= 0 &&
        viewFields_->IndexOf(this) < viewFields_->IndexedCount)
      --viewFields_->IndexedCount;
    viewFields_->Remove(this);
  }
}

int TFieldView::GetIndex() const {
  return viewFields_ != nullptr ? viewFields_->IndexOf(this) : -1;
}

void TFieldView::SetIndex(int value) {
  // IndexOf gives -1 for a view not in the list, and Move then does nothing.
  if (viewFields_ != nullptr) viewFields_->Move(viewFields_->IndexOf(this), value);
}

void TFieldView::SetVisible(bool v) {
  // These setters call Changed only on a real change, so assigning the current value sends no
  // notification.
  if (v == visible_) return;
  visible_ = v;
  Changed();
}

void TFieldView::SetPropertyVisible(bool v) {
  if (v == propertyVisible_) return;
  propertyVisible_ = v;
  Changed();
}

void TFieldView::SetDisplayWidth(int w) {
  if (w == displayWidth_) return;
  displayWidth_ = w;
  Changed();
}

// ---- TDefaultFieldView -------------------------------------------------------------------

int TDefaultFieldView::GetIndex() const { return indexed_ ? index_ : TFieldView::GetIndex(); }

// On the first call the default view is appended at the end of the front part counted by
// IndexedCount. Later calls remove it and binary-search its new slot, by index first and then by
// case-insensitive field name.
void TDefaultFieldView::SetIndex(int newIndex) {
  TViewedListDesc* list = field_ != nullptr ? field_->ViewedList() : nullptr;
  if (field_ == nullptr || field_->TFieldDesc::GetName().isEmpty() || list == nullptr) return;
  if (viewFields_ == nullptr) {
    const int n = field_->FieldViews()->IndexOf(this);
    viewFields_ = list->Views()->GetItem(std::max(n, 0))->ViewFields();
    viewFields_->Add(this);
  }
  if (!indexed_) {
    // For example, with IndexedCount 2 the view goes to position 2 and the count becomes 3;
    // newIndex does not pick this position.
    viewFields_->Move(viewFields_->IndexOf(this), viewFields_->IndexedCount);
    ++viewFields_->IndexedCount;
    indexed_ = true;
  } else {
    viewFields_->Remove(this);
    const QString& name = field_->TFieldDesc::GetName();
    int lo = 0;
    int hi = viewFields_->Count();
    while (lo < hi) {
      // The search expects every view it visits to be indexed. Meeting one that is not, or one
      // with an equal index and name, clears viewFields_ and throws, and this view is then in no
      // ViewFields list.
      const int mid = (lo + hi) / 2;
      TFieldView* v = viewFields_->Item(mid);
      if (!v->indexed_) {
        viewFields_ = nullptr;
        throw Exception(QStringLiteral("Представление должно быть проиндексировано"));
      }
      // Index 2 "PRICE" goes after index 2 "NAME" and before any view with index 3.
      int c = v->index_ < newIndex ? -1 : (v->index_ > newIndex ? 1 : 0);
      if (c == 0 && v->field_ != nullptr)
        c = v->field_->TFieldDesc::GetName().compare(name, Qt::CaseInsensitive);
      if (c == 0) {
        viewFields_ = nullptr;
        throw Exception(QStringLiteral("Дублирование представления поля"));
      }
      if (c < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    viewFields_->Insert(lo, this);
  }
  // Changed fires only when the stored index differs, and only after the list is updated.
  if (index_ != newIndex) {
    index_ = newIndex;
    Changed();
  }
}

// ---- Views of a list ---------------------------------------------------------------------

TFieldView* TListDescView::FieldViewByName(const QString& name) {
  // Resolves the name through this view's collection to the list's viewed fields, returning
  // nullptr when any link is missing. It then takes that field's view for this list view.
  auto* views = dynamic_cast<TListDescViews*>(Collection());
  TViewedListDesc* list = views != nullptr ? views->ListDesc() : nullptr;
  TViewedFieldDescList* props = list != nullptr ? list->ViewedProps() : nullptr;
  auto* field = props != nullptr ? dynamic_cast<TViewedFieldDesc*>(props->FindDesc(name)) : nullptr;
  return field != nullptr ? field->GetView(this) : nullptr;
}

TListDescViews::TListDescViews(TViewedListDesc* owner, TClass itemClass)
    : TCollection(itemClass != nullptr ? itemClass : TListDescView::StaticClass(), owner),
      owner_(owner) {}

TListDescView* TListDescViews::GetItem(int index) {
  while (Count() <= index) Add();
  return index >= 0 ? static_cast<TListDescView*>(Items(index)) : nullptr;
}

void TViewedListDesc::AfterConstruction() {
  TLinkedListDesc::AfterConstruction();
  views_ = CreateViews();
  // Two list views, indexes 0 and 1, exist from the start.
  views_->GetItem(1);
}

void TViewedListDesc::BeforeDestruction() {
  // Fields first, while the views their field views stand in still exist.
  if (Props() != nullptr) Props()->Clear();
  TLinkedListDesc::BeforeDestruction();
}

TViewedListDesc::~TViewedListDesc() {
  if (views_ != nullptr) views_->Free();
}

TViewedFieldDescList* TViewedListDesc::ViewedProps() const {
  return dynamic_cast<TViewedFieldDescList*>(Props());
}

TFieldDescList* TViewedListDesc::CreateProps() {
  return new TViewedFieldDescList(TDisplayedFieldDesc::StaticClass(), this);
}

TListDescViews* TViewedListDesc::CreateViews() {
  return new TListDescViews(this, TListDescView::StaticClass());
}

// ---- Title groups ------------------------------------------------------------------------

void TPropDescGroup::Remove(TViewedFieldDesc* field) {
  items_.erase(std::remove(items_.begin(), items_.end(), field), items_.end());
}

void TTitleGroup::Add(TViewedFieldDesc* field) {
  TPropDescGroup::Add(field);
  // The added field points back to the group's owning field; Clear and the field's
  // BeforeDestruction use that link to unlink it.
  field->groupField_ = owner_;
}

void TTitleGroup::Clear() {
  for (TViewedFieldDesc* f : items_)
    if (f->groupField_ == owner_) f->groupField_ = nullptr;
  TPropDescGroup::Clear();
}

// ---- TViewedFieldDesc --------------------------------------------------------------------

void TViewedFieldDesc::BeforeDestruction() {
  // Unlinks both ways before the base teardown: the field leaves the group of its header, releases
  // the fields of its own group, and frees its field views.
  if (groupField_ != nullptr && groupField_->titleGroup_) groupField_->titleGroup_->Remove(this);
  groupField_ = nullptr;
  if (titleGroup_) titleGroup_->Clear();
  fieldViews_.Clear();
  TLinkedPropDesc::BeforeDestruction();
}

TViewedFieldDesc::~TViewedFieldDesc() { fieldViews_.Clear(); }

TViewedListDesc* TViewedFieldDesc::ViewedList() const {
  return dynamic_cast<TViewedListDesc*>(ListDesc());
}

TFieldView* TViewedFieldDesc::GetDefaultView() {
  // A field with no views gets a TDefaultFieldView as its first one.
  if (fieldViews_.Count() == 0) new TDefaultFieldView(this);
  return fieldViews_.Item(0);
}

TFieldView* TViewedFieldDesc::GetView(TListDescView* view) {
  TFieldView* def = GetDefaultView();
  // With no list view, or one with a negative index, the default view is returned.
  if (view == nullptr || view->Index() < 0) return def;
  // Views are created up to the list view's index, each copying visibility and width from the
  // default view. List view 2 on a field with one view adds views 1 and 2.
  while (fieldViews_.Count() <= view->Index()) {
    auto* v = new TFieldView(this);
    v->visible_ = def->Visible();
    v->propertyVisible_ = def->PropertyVisible();
    v->displayWidth_ = def->DisplayWidth();
  }
  return fieldViews_.Item(view->Index());
}

QString TViewedFieldDesc::GroupFieldNames() const {
  QStringList names;
  if (titleGroup_)
    for (int i = 0; i < titleGroup_->Count(); ++i)
      names << titleGroup_->GetItem(i)->TFieldDesc::GetName();
  // A group of A and B gives "A;B"; with no group the result is empty.
  return names.join(QLatin1Char(';'));
}

void TViewedFieldDesc::SetName(const QString& name) {
  TLinkedPropDesc::SetName(name);
  // Renaming can make this field a title header, so the grouping is recomputed.
  ApplyTitleGroup();
}

void TViewedFieldDesc::ApplyTitleGroup() {
  const QString& name = TFieldDesc::GetName();
  auto* props = dynamic_cast<TViewedFieldDescList*>(Collection());
  // Only a name starting with "-" on the last of at least two fields builds a group. Any other
  // rename leaves an existing group as it is.
  if (!name.startsWith(QLatin1Char('-')) || props == nullptr || props->Count() < 2 ||
      props->GetItem(props->Count() - 1) != this)
    return;
  if (!titleGroup_) titleGroup_ = std::make_unique<TTitleGroup>(this);
  // length is passed to all three parsers, which read font size, style and alignment from the
  // name's text.
  qsizetype length = name.size();
  FontSize = orvlib::TrailingNumber(name, length, 0);
  FontStyle = orvlib::ParseFontStyleLetters(name, length);
  Alignment = orvlib::ParseAlignLetter(name, length);

  const int self = props->Count() - 1;
  TViewedFieldDesc* before = props->GetItem(self - 1);
  auto isHeader = [](TViewedFieldDesc* f) {
    return f->TFieldDesc::GetName().startsWith(QLatin1Char('-'));
  };
  // If the field just before is also a header, every earlier header with no group field joins.
  // Otherwise the run of preceding fields that already have a group field joins and is repointed
  // here, stopping at the first field without one.
  if (isHeader(before)) {
    for (int i = self - 1; i >= 0; --i) {
      TViewedFieldDesc* f = props->GetItem(i);
      if (isHeader(f) && f->groupField_ == nullptr) titleGroup_->Add(f);
    }
  } else {
    for (int i = self - 1; i >= 0; --i) {
      TViewedFieldDesc* f = props->GetItem(i);
      if (f->groupField_ == nullptr) break;
      titleGroup_->Add(f);
    }
  }
}

// ---- TDisplayedFieldDesc -----------------------------------------------------------------

class TDisplayedFieldDesc::TStyle : public IFieldStyle1, public IFieldStyle2, public IFieldStyle3 {
 public:
  TStyle(TDisplayedFieldDesc* owner, int word) : owner_(owner), word_(word) {}
  QString GetName() override { return owner_->TFieldDesc::GetName(); }
  // Style word 2 shows the caption; words 1 and 3 show the display name.
  QString GetCaption() override { return word_ == 2 ? owner_->Caption() : owner_->DisplayName(); }
  QString GetCaption2() override { return GetCaption(); }
  QString StyleWord(int styleIndex) override { return owner_->StyleWord(styleIndex, word_); }
  // Interface queries go back to the owning field, so any style object also yields the other
  // styles.
  IInterface* QueryInterface(const TGUID& iid) override { return owner_->QueryInterface(iid); }

 private:
  TDisplayedFieldDesc* owner_;
  int word_;
};

TDisplayedFieldDesc::TDisplayedFieldDesc(TCollection* collection) : TViewedFieldDesc(collection) {
  // Three style objects, with words 1, 2 and 3, are owned here for the field's lifetime.
  for (int i = 0; i < 3; ++i) styles_[i] = std::make_unique<TStyle>(this, i + 1);
}

TDisplayedFieldDesc::~TDisplayedFieldDesc() = default;

// An unset label falls back to the caption, and so does the hint below.
QString TDisplayedFieldDesc::DisplayLabel() const { return label_.isEmpty() ? Caption() : label_; }

void TDisplayedFieldDesc::SetDisplayLabel(const QString& label) {
  // An empty label is ignored, so this setter cannot clear a label once it is set.
  if (label.isEmpty() || label == label_) return;
  label_ = label;
  Changed(false);
}

bool TDisplayedFieldDesc::IsDisplayLabelStored() const {
  // Written only when it differs from the caption it would fall back to.
  return !label_.isEmpty() && label_ != Caption();
}

QString TDisplayedFieldDesc::FieldHint() const { return hint_.isEmpty() ? Caption() : hint_; }

void TDisplayedFieldDesc::SetFieldHint(const QString& hint) {
  if (hint.isEmpty() || hint == hint_) return;
  hint_ = hint;
  Changed(false);
}

void TDisplayedFieldDesc::SetFieldCaption(const QString& caption) {
  const QString old = Caption();
  // Label and hint that still equal the old caption follow it. Changing caption "Qty" to "Amount"
  // with label "Qty" makes the label "Amount".
  if (label_ == old) label_ = caption;
  if (hint_ == old) hint_ = caption;
  SetCaption(caption);
}

void TDisplayedFieldDesc::SetCaptions(const QString& caption, const QString& label,
                                      const QString& hint) {
  SetFieldCaption(caption);
  SetDisplayLabel(label);
  SetFieldHint(hint);
}

void TDisplayedFieldDesc::AssignCaptions(TDisplayedFieldDesc* source) {
  if (source == nullptr) return;
  // An empty source hint is ignored by SetFieldHint, so this field keeps its own.
  SetCaptions(source->Caption(), source->DisplayLabel(), source->StoredHint());
}

QString TDisplayedFieldDesc::StyleWord(int styleIndex, int wordIndex) const {
  // styleIndex 0 to 3 picks one of four StyleNames texts, and wordIndex counts its ";"-separated
  // words from 1; "Bold;Red" with word 2 gives "Red".
  if (styleIndex < 0 || styleIndex > 3 || wordIndex < 1) return QString();
  return StyleNames[styleIndex].section(QLatin1Char(';'), wordIndex - 1, wordIndex - 1);
}

IInterface* TDisplayedFieldDesc::GetStyleIntf(bool kind) {
  if (kind) return static_cast<IFieldStyle1*>(styles_[0].get());
  return static_cast<IFieldStyle2*>(styles_[1].get());
}

IInterface* TDisplayedFieldDesc::QueryInterface(const TGUID& iid) {
  if (iid == IFieldStyle1::IID) return static_cast<IFieldStyle1*>(styles_[0].get());
  if (iid == IFieldStyle2::IID) return static_cast<IFieldStyle2*>(styles_[1].get());
  if (iid == IFieldStyle3::IID) return static_cast<IFieldStyle3*>(styles_[2].get());
  return TViewedFieldDesc::QueryInterface(iid);
}

// ---- TMovesListDesc ----------------------------------------------------------------------

TMovesListDesc::TMovesListDesc(TCollection* collection)
    : TViewedListDesc(collection), strings_(new TStringList()) {}

TMovesListDesc::~TMovesListDesc() { delete strings_; }

// ---- Reflection --------------------------------------------------------------------------

ORV_DESCRIBE(TFieldView) {}

ORV_DESCRIBE(TDefaultFieldView) {
  c.Prop("Index", &TDefaultFieldView::GetIndex, &TDefaultFieldView::SetIndex).Stored(false);
  c.Prop("Visible", &TFieldView::Visible, &TFieldView::SetVisible).Default(1);
  c.Prop("PropertyVisible", &TFieldView::PropertyVisible, &TFieldView::SetPropertyVisible)
      .Default(1);
  c.Prop("DisplayWidth", &TFieldView::DisplayWidth, &TFieldView::SetDisplayWidth).Default(0);
}

ORV_DESCRIBE(TListDescView) {}
ORV_DESCRIBE(TListDescViews) {}

ORV_DESCRIBE(TViewedListDesc) {
  c.Prop("Props", &TViewedListDesc::ViewedProps);
  c.Prop("Views", &TViewedListDesc::Views);
}

ORV_DESCRIBE(TViewedFieldDesc) {
  c.Prop(
       "Alignment", [](const TViewedFieldDesc* f) { return int(f->Alignment); },
       [](TViewedFieldDesc* f, int v) { f->Alignment = orvlib::TAlignment(v); })
      .Default(0);
  c.Prop(
       "FontSize", [](const TViewedFieldDesc* f) { return f->FontSize; },
       [](TViewedFieldDesc* f, int v) { f->FontSize = v; })
      .Default(0);
  c.Prop(
       "FontStyle", [](const TViewedFieldDesc* f) { return int(f->FontStyle); },
       [](TViewedFieldDesc* f, int v) { f->FontStyle = orvlib::TFontStyles(v); })
      .Default(0);
  // Typed as the base: the class is still being described here.
  c.Prop("GroupField",
         [](const TViewedFieldDesc* f) { return static_cast<TFieldDesc*>(f->GroupField()); });
  // The setter ignores its value, so the names are only ever read from the group.
  c.Prop("GroupFieldNames", &TViewedFieldDesc::GroupFieldNames,
         [](TViewedFieldDesc*, const QString&) {})
      .Stored(false);
}

ORV_DESCRIBE(TViewedFieldDescList) {}

ORV_DESCRIBE(TDisplayedFieldDesc) {
  c.Prop(
       "Color", [](const TDisplayedFieldDesc* f) { return f->Color; },
       [](TDisplayedFieldDesc* f, int v) { f->Color = v; })
      .Default(0);
  c.Prop(
      "DisplayFormat", [](const TDisplayedFieldDesc* f) { return f->DisplayFormat; },
      [](TDisplayedFieldDesc* f, const QString& v) { f->DisplayFormat = v; });
  c.Prop("DisplayLabel", &TDisplayedFieldDesc::DisplayLabel, &TDisplayedFieldDesc::SetDisplayLabel)
      .StoredWhen([](const TObject* o) {
        return static_cast<const TDisplayedFieldDesc*>(o)->IsDisplayLabelStored();
      });
  c.Prop("FieldHint", &TDisplayedFieldDesc::FieldHint, &TDisplayedFieldDesc::SetFieldHint)
      .StoredWhen([](const TObject* o) {
        auto* f = static_cast<const TDisplayedFieldDesc*>(o);
        return !f->StoredHint().isEmpty() && f->StoredHint() != f->Caption();
      });
  c.Prop(
       "ImageDisplay", [](const TDisplayedFieldDesc* f) { return f->ImageDisplay; },
       [](TDisplayedFieldDesc* f, bool v) { f->ImageDisplay = v; })
      .Default(0);
  // The four style name properties map to StyleNames entries 0 to 3, the same entries that
  // StyleWord reads.
  static const char* const styleNames[] = {"TitleStyleName", "StandardStyleName",
                                           "SelectedRowStyleName", "SelectedCellStyleName"};
  for (int i = 0; i < 4; ++i)
    c.Prop(
        styleNames[i], [i](const TDisplayedFieldDesc* f) { return f->StyleNames[i]; },
        [i](TDisplayedFieldDesc* f, const QString& v) { f->StyleNames[i] = v; });
  c.Prop(
       "TitleColor", [](const TDisplayedFieldDesc* f) { return f->TitleColor; },
       [](TDisplayedFieldDesc* f, int v) { f->TitleColor = v; })
      .Default(0);
  c.Implements<IFieldDisplay>();
  c.Implements<IFieldDisplayRef>();
}

ORV_DESCRIBE(TMovesListDesc) {
  c.Prop(
      "PricePrefix", [](const TMovesListDesc* d) { return d->PricePrefix; },
      [](TMovesListDesc* d, const QString& v) { d->PricePrefix = v; });
  c.Prop(
      "PriceSuffix", [](const TMovesListDesc* d) { return d->PriceSuffix; },
      [](TMovesListDesc* d, const QString& v) { d->PriceSuffix = v; });
  c.Prop("PricePropDesc", [](const TMovesListDesc* d) { return d->PricePropDesc; });
  c.Prop(
      "VCSDSTFieldNames", [](const TMovesListDesc* d) { return d->VCSDSTFieldNames; },
      [](TMovesListDesc* d, const QString& v) { d->VCSDSTFieldNames = v; });
  c.Prop(
      "VCSGRPFieldNames", [](const TMovesListDesc* d) { return d->VCSGRPFieldNames; },
      [](TMovesListDesc* d, const QString& v) { d->VCSGRPFieldNames = v; });
  c.Prop(
      "VCSSRCFieldNames", [](const TMovesListDesc* d) { return d->VCSSRCFieldNames; },
      [](TMovesListDesc* d, const QString& v) { d->VCSSRCFieldNames = v; });
  c.Prop(
      "VCSSUMFieldNames", [](const TMovesListDesc* d) { return d->VCSSUMFieldNames; },
      [](TMovesListDesc* d, const QString& v) { d->VCSSUMFieldNames = v; });
}
