#pragma once
// The data-aware grid: a custom grid whose columns are bound to the fields of a dataset
// through a data link. The grid shows only the link's window of buffered records (one
// screen), so a list of a million rows costs the grid no more than a list of ten; every
// keyboard, mouse and scroll-bar move goes through the dataset (MoveByDistance), and the
// current row always shows the dataset's current record.
//
// Columns (TOrvDBVector) answer text, edit text, width and read-only state from their field
// and its description; which fields become columns comes from the list's grid view (or the
// field list) through the collection's hidden/visible lists. The grid answers IEditRights
// and IAccessObject; copy and paste are in data_grid_clipboard.cpp.
//
// Units: data_grid_link.cpp (link, field map, layout, moves), data_grid_columns.cpp
// (columns, bookmarks), data_grid_rights.cpp (rights, access), data_grid_clipboard.cpp.
#include "controls/custom_grid.h"
#include "db/access_controls.h"
#include "db/interfaces.h"
#include "platform/data/datasource.h"

#include <functional>
#include <vector>

class TDataSet;
class TField;
class TGridSetup;
class TListDescView;
class TOrvCustomDBGrid;
class TOrvDBVector;
class TTimer;

ORV_EVENT(THintRequest, void(int, int, QString&),
          "procedure(X: Integer; Y: Integer; var HintText: string)")

class TOrvGridDataLink : public TDataLink {
 public:
  explicit TOrvGridDataLink(TOrvCustomDBGrid* grid) : grid_(grid) {}

  // More than this many mapped fields raise "Too many columns".
  static constexpr int MaxMapped = 268435454;

  int FieldCount() const { return int(map_.size()); }
  // The field of column i; nullptr outside the map or for an unmapped (-1) entry.
  TField* Fields(int i) const;
  // The field's place in the map, -1 when it is not mapped.
  int MapIndexOf(const TField* field) const;
  // Sparse maps keep -1 for a name the dataset lacks; others raise "Field not found".
  void AddMapping(const QString& fieldName);
  void Add(TField* field);
  void ClearMapping();
  bool DefaultFields() const;
  bool SparseMap() const { return sparse_; }
  void SetSparseMap(bool v) { sparse_ = v; }
  bool Modified() const { return modified_; }
  void SetModified() { modified_ = true; }
  bool InUpdateData() const { return inUpdateData_; }
  // Esc: a modified editor falls back to the field, an unmodified record is cancelled.
  void Reset();
  TField* TextColorField = nullptr;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int distance) override;
  void EditingChanged() override;
  void FocusControl(TField*& field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void RecordCountChanged() override;
  void UpdateData() override;

 private:
  TOrvCustomDBGrid* grid_;
  std::vector<int> map_;
  bool inUpdateData_ = false;
  bool modified_ = false;
  bool sparse_ = false;
};

// A column bound to one field of the grid's dataset.
class TOrvDBVector : public TOrvVector {
  ORV_CLASS(TOrvDBVector, TOrvVector)
  explicit TOrvDBVector(TCollection* collection) : TOrvVector(collection) {}

  // The bound field, bound lazily by name when the dataset has it.
  TField* Field() const;
  virtual void SetField(TField* field);
  // The field whose value is shown: the display field's value names it (see the .cpp).
  TField* ShownField() const;
  const QString& FieldName() const { return GetName(); }
  void SetFieldName(const QString& name);
  TDataSet* DataSet() const;
  TOrvCustomDBGrid* DBGrid() const;
  QString OrderName;

  QString GetDefaultCaption() const override;
  TAlignment GetDefaultAlignment() const override;
  bool GetDefaultImageDisplay() const override;
  bool GetReadOnly() const override;
  int GetDefaultWidth() const override;
  TTextFormat* GetKindFormat(int kind) override;
  bool CanEdit() const override;
  int GetStateFlags() const override;
  int GetMaxLength() const override;
  QString GetEditMask() const override;
  QString GetEditText() const override;
  QString GetDisplayText() const override;
  bool IsValidChar(QChar key) const override;
  QChar GetPasswordChar() const override;
  void SetEditText(const QString& text) override;
  TFieldType GetDataType() const override;
  bool IsNull() const override;
  void GetValue(Variant& value) const override;
  void AssignVector(TTextVector* source) override;
  // The grid forgets a freed field through this.
  void ForgetField(const TField* field);

 private:
  bool FieldReadOnlyRule(TField* field) const;
  mutable TField* field_ = nullptr;
  mutable TField* displayField_ = nullptr;
  mutable bool displayLooked_ = false;
  TTextFormat* formats_[5] = {};
  bool formatLooked_[5] = {};
};

// The default columns the layout makes: their settings write through to the field.
class TOrvDBPassthroughVector : public TOrvDBVector {
  ORV_CLASS(TOrvDBPassthroughVector, TOrvDBVector)
  explicit TOrvDBPassthroughVector(TCollection* collection) : TOrvDBVector(collection) {}
  void SetField(TField* field) override;
  void SetAlignment(TAlignment value) override;
  void SetReadOnly(bool v) override;
  void SetWidth(int v) override;
  TTextTitle* CreateTitle(TCollection* collection) override;
};

class TOrvDBPassthroughColumnTitle : public TPassthroughVectorTitle {
  ORV_CLASS(TOrvDBPassthroughColumnTitle, TPassthroughVectorTitle)
  using TPassthroughVectorTitle::TPassthroughVectorTitle;
  void SetCaption(const QString& v) override;
};

class TOrvDBGridVectors : public TOrvGridVectors {
  ORV_CLASS(TOrvDBGridVectors, TOrvGridVectors)
  TOrvDBGridVectors(TTextGrid* grid, TClass itemClass) : TOrvGridVectors(grid, itemClass) {}

  TOrvDBVector* GetVector(int index) const {
    return dynamic_cast<TOrvDBVector*>(ItemOrNil(index));
  }
  TOrvDBVector* Add() { return static_cast<TOrvDBVector*>(AddItem()); }
  // The field of the column of that name; nullptr without such a column.
  TField* FieldOfColumn(const QString& name) const;
  // ";"-lists of field names (letter case ignored).
  const QString& Hidden() const { return hidden_; }
  void SetHidden(const QString& v);
  const QString& ImageListFields() const { return imageFields_; }
  void SetImageListFields(const QString& v);
  const QString& ReadOnlyFields() const { return readOnly_; }
  void SetReadOnlyFields(const QString& v);
  const QString& VisibleFields() const { return visible_; }
  void SetVisibleFields(const QString& v);
  // Whether the field becomes a column under the hidden/visible lists.
  bool FieldAdmitted(TField* field) const;
  // The read-only list's rule for the name ("*" inverts it).
  bool NameReadOnly(const QString& name) const;
  bool InImageList(const QString& name) const;
  // Every field (or every field view of the grid's View) as a column.
  void Rebuild() override;
  // True once columns were made or edited by hand (component text, scripts).
  bool Customized() const { return customized_; }
  void SetCustomized(bool v) { customized_ = v; }
  TOrvCustomDBGrid* DBGrid() const;

 private:
  void ListChanged(bool clearColumns);
  QString hidden_, imageFields_, readOnly_, visible_;
  bool customized_ = false;
};

// The selected records as the dataset's bookmarks.
class TOrvDBBookmarkList : public TOrvBookmarkList {
 public:
  explicit TOrvDBBookmarkList(TOrvCustomDBGrid* grid);
  bool BookmarkValid(const QString& bookmark) override;
  void EnableControls() override;
  void RefreshPosition() override;
  void DisableControls() override;
  void CheckBrowseMode() override;
  void DeleteRecordAt(const QString& bookmark) override;
  int CompareBookmarks(const QString& a, const QString& b) override;
  QString CurrentBookmark() override;
  // The bookmark list speaks texts; the dataset, bytes.
  static QString ToText(const QByteArray& bookmark) { return QString::fromLatin1(bookmark.toHex()); }
  static QByteArray ToBytes(const QString& text) { return QByteArray::fromHex(text.toLatin1()); }

 private:
  TDataSet* DataSet() const;
  TOrvCustomDBGrid* dbGrid_;
};

class TOrvCustomDBGrid : public TOrvCustomGrid, public IEditRights, public IAccessObject {
  ORV_CLASS(TOrvCustomDBGrid, TOrvCustomGrid)
  ORV_INTERFACES
  explicit TOrvCustomDBGrid(TComponent* owner);
  ~TOrvCustomDBGrid() override;

  static constexpr int AccessID = -300200;
  enum : int { OpViewAccess = -9997521, OpEditAccess = -9997526, OpDeleteAccess = -9997527 };

  TOrvGridDataLink* DataLink() const { return dataLink_; }
  TDataSource* GetDataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const { return dataLink_->DataSet(); }
  TOrvDBGridVectors* Columns() const {
    return static_cast<TOrvDBGridVectors*>(const_cast<TOrvCustomDBGrid*>(this)->Vectors());
  }
  TOrvDBVector* Column(int i) const { return Columns()->GetVector(i); }
  TOrvDBVector* GetSelectedColumn() { return dynamic_cast<TOrvDBVector*>(GetSelectedVector()); }
  TField* SelectedField();
  void SelectField(TField* field);
  TOrvDBBookmarkList* Bookmarks() const { return bookmarks_; }

  // The collection's field lists.
  QString HiddenFields() const { return Columns()->Hidden(); }
  void SetHiddenFields(const QString& v) { Columns()->SetHidden(v); }
  QString ImageListFields() const { return Columns()->ImageListFields(); }
  void SetImageListFields(const QString& v) { Columns()->SetImageListFields(v); }
  QString ReadOnlyFields() const { return Columns()->ReadOnlyFields(); }
  void SetReadOnlyFields(const QString& v) { Columns()->SetReadOnlyFields(v); }
  QString VisibleFields() const { return Columns()->VisibleFields(); }
  void SetVisibleFields(const QString& v) { Columns()->SetVisibleFields(v); }
  // The form's "all fields" switch: a mask ("*") laid over the grid's own visible-field
  // list; the empty mask gives the grid its own list back.
  void SetFormFieldsMask(const QString& mask);

  const QString& TextColorFieldName() const { return textColorFieldName_; }
  const QString& HintFieldName() const { return hintFieldName_; }
  void SetHintFieldName(const QString& v) { hintFieldName_ = v; }
  bool SummaRedColor() const { return summaRedColor_; }
  void SetSummaRedColor(bool v);
  const QString& AccessIdent() const { return accessIdent_; }
  void SetAccessIdent(const QString& v);
  int ScrollDisableInterval() const { return scrollDisableInterval_; }
  void SetScrollDisableInterval(int v);
  bool NotKeyLocate() const { return notKeyLocate_; }
  void SetNotKeyLocate(bool v) { notKeyLocate_ = v; }
  // What was typed into a lookup column so far (cleared by a pause of two seconds, a click,
  // navigation, Backspace or Esc).
  const QString& KeyLocateText() const { return keyLocateText_; }
  // The chosen setup, or nullptr once it is freed (setups are collection items, which have
  // no free-notification: the grid checks the setup's handle instead).
  TGridSetup* View() const;
  void SetView(TGridSetup* view);
  // The user's stored setup that applies to this grid becomes its View (the access walk
  // runs it); nothing happens while the metadata has no grid setups.
  void ChooseView();
  int SetupTag() const { return 0; }
  // ---- The user's own layout (data_grid_user_layout.cpp)
  // The grid's View; a grid without one gets a new user view of its list made from its
  // columns (their order and widths), nullptr without a list. During a column move the
  // cells' widths have moved already while the columns have not: their own widths count.
  TGridSetup* UserView(bool moving = false);
  // Stores the columns as they stand (order, widths, the fields shown) as the user's own
  // setup of the list, which grids of the list show from the next choice on; false without
  // a list, without per-user setups in the metadata, or when nothing was stored.
  bool SaveSetup();
  // Drops the user's own stored setup that the grid shows and shows what applies without
  // it: a setup for every user, else the list's own layout.
  void RestoreDefaultSetup();
  // A column's width as shown, in pixels and in characters of the grid's font.
  int ShownWidth(int index);
  int ColumnCharacters(int index) { return Characters(ShownWidth(index)); }
  int Characters(int pixels);
  bool AcquireFocus() const { return acquireFocus_; }
  int RememberedRow() const { return rememberedRow_; }
  bool LayoutChanging() const { return layoutChanging_; }
  // The canvas column widths are measured on (a fixed-metric one in tests).
  TCanvas* MeasureCanvasForColumns() { return MeasureCanvas(); }
  bool IsFieldVisible(TField* field) { return DoIsFieldVisible(field); }
  void SendKeyDown(quint16& key, TShiftState shift) { KeyDown(key, shift); }
  // Writes a changed editor text back into the field (no post) so that a caller that posts
  // or commits next loses nothing.
  void CommitEditor(bool flag);
  using TOrvCustomGrid::CommitEditor;

  THintRequest HintRequest;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;

  // ---- Moves: every key, wheel and bar move of the grid goes through here.
  void MoveByDistance(int distance);
  // Ends a run of fast moves: the dataset's controls hear the moves again.
  void EndFastScroll();
  bool FastScrollHeld() const { return fastScrollHeld_; }
  // The program-wide FASTSCROLL setting (0 off); read once per process.
  static int FastScrollSetting();
  static void ResetFastScrollSetting();

  // ---- Edit rights and access
  bool CanDelete() override;
  bool CanEdit() override;
  bool CanInsert() override;
  void ApplyAccess() override;
  int GetAccessID() override { return AccessID; }

  // ---- The virtuals of the data grid
  virtual void ColEnter() { OnColEnter(this); }
  virtual void ColExit();
  virtual void DataChanged();
  virtual void EditingChanged();
  virtual void GetFieldCaption(QString& caption, TField* field);
  virtual bool DoIsFieldVisible(TField* field);
  virtual int RecordColumns() { return 1; }
  virtual void LinkActive(bool value);
  virtual void RecordChanged(TField* field);
  virtual void Scroll(int distance) = 0;
  virtual void ApplyColumnWidths() = 0;
  virtual void UpdateRowCount();
  virtual void GetCellHint(QString& text, int x, int y);
  // The columns laid out again (the dataset's layout changed, a field list changed).
  void RelayoutColumns();

  // ---- Overrides of the grid family
  int GetRecordState() override;
  TTextVectors* CreateVectors() override;
  TColor GetCellColor(TGridVector* vector) override;
  int GetCurrentRecord() override;
  int GetIndicatorGlyph() override;
  bool DataActive() override;
  void SelectVector(int index) override { SetSelectedIndex(index); }
  void MoveToRecord(int index) override { dataLink_->SetActiveRecord(index); }
  bool IsMultiSelected() override;
  void ClearSelection() override;
  void RebuildVectors() override { InternalLayout(); }
  void EditKeyPressed() override;
  bool CanEditCell() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Keys and mouse (data_grid_keys.cpp).
  void KeyDown(quint16& key, TShiftState shift) override;
  void KeyPress(QChar& key) override;
  // Typing into a lookup column picks the lookup record whose result starts with the text
  // typed so far; true when it took the key.
  bool LookupSearch(QChar key);
  void KeyUp(quint16& key, TShiftState shift) override;
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint pos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint pos) override;
  bool HasEditButton(int index) override;
  bool HasDropDownButton(int col, int row) override;
  // The prior and next record steps of Up and Down: an untouched new record is cancelled,
  // Down at the end appends when inserting is allowed.
  void PriorRecord(bool withSelection, TShiftState shift);
  void NextRecord(bool withSelection, TShiftState shift);
  // Ctrl+Delete: the current record or the selected ones, after the confirmation; false
  // when nothing was deleted.
  bool DeleteRecords();
  // An editing grid whose list may not be changed here (the user's rights, the grid's own
  // read-only state, a list with nothing to write back): its keys that would change it are
  // refused with a word of why rather than in silence.
  bool ChangesRefused();
  enum class TRefusal { Edit, Insert, Delete };
  void TellRefused(TRefusal what);
  // An edit key on such a grid: the refusal told; true when it was refused.
  bool RefusedEdit();
  // F9: the list read again and the same record made current.
  void Reread(bool clearCache);
  bool SelectAnchorSet() const { return selectAnchorSet_; }
  void ScrollAction(int bar, int code, int pos) override;
  // A column moved by the user keeps its new place in the grid's (user) view.
  void VectorMoved(int from, int to) override;
  void DoExit() override;
  void DoMouseMove(TShiftState shift, int x, int y) override;

  // Copy and paste (data_grid_clipboard.cpp).
  void CopyToClipboard(bool all, bool withTitles, QChar decimalSeparator, bool selectedOnly);
  void PasteFromClipboard(TShiftState mode);
  // Whether a paste with these shift keys goes into the current cell alone (Shift and Ctrl
  // held, or a clipboard text without a row break) rather than into records.
  bool PastesOneCell(TShiftState mode);

 protected:
  // The line of titles a copy with titles starts with (without its CR LF).
  QString CopiedTitleLine();

  friend class TOrvGridDataLink;
  friend class TOrvDBGridVectors;
  // The column is not read-only and the grid may edit.
  bool SelectedCellEditable() override;
  void InternalLayout();
  void DefineFieldMap();
  void SetSelectedIndex(int index);
  void KeepRow();
  void UpdateVertScrollBar();
  void ClearSelectionAndAnchor();
  void MoveWithSelection(int distance, TShiftState shift);
  void TabWalk(bool back);
  void MarkAllRecords(int mode);
  int RecordBar() { return Flipped() ? SB_HORZ : SB_VERT; }
  void VisualChange() override;
  bool RoomBelowRows();
  void WindowCreated() override;
  bool SelectCell(int col, int row) override;
  void CommitEditText(int col, int row, const QString& text) override;
  // The editor's window follows the grid; asking whether it may be edited starts no edit.
  void UpdateEditor() override;

 private:
  bool MapAdmits(TField* field);
  void FastScrollPaused(TObject*) { EndFastScroll(); }
  void AddMapped(TField* field, QString& textColorName);

  TOrvGridDataLink* dataLink_;
  TOrvDBBookmarkList* bookmarks_;
  QString ownVisibleFields_;  // kept while the form's mask is laid over them
  bool formMasked_ = false;
  QString textColorFieldName_;
  QString hintFieldName_;
  bool columnChanging_ = false;
  bool layoutChanging_ = false;
  QString keyLocateText_;
  int rememberedRow_ = 0;
  bool summaRedColor_ = true;
  bool keepRowBusy_ = false;
  bool accessApplying_ = false;
  QString accessIdent_;
  int scrollDisableInterval_ = 0;
  bool notKeyLocate_ = false;
  TGridSetup* view_ = nullptr;
  qint64 viewHandle_ = 0;
  bool acquireFocus_ = true;
  bool selectAnchorSet_ = false;
  QString selectAnchor_;
  int hintVectorRow_ = -1, hintVectorCol_ = -1;
  QString hintText_;
  TGridCoord hintCell_{-1, -1};
  // Fast scrolling holds one DisableControls of this dataset at most.
  TDataSet* fastScrollDataSet_ = nullptr;
  bool fastScrollHeld_ = false;
  TTimer* fastScrollTimer_ = nullptr;
  static int FastScrollSetting_;
  // Row moves the grid makes itself (no dataset move), a column selection under way, a
  // row count being recomputed.
  bool syncing_ = false;
  bool selecting_ = false;
  bool inRowCount_ = false;
  bool destroying_ = false;
  bool editorShowing_ = false;
};

// The data grid in its usual orientation (records as rows): the list decides how many
// columns stay fixed, a click on a title orders the list by that column (with Ctrl, by
// several), typing on a read-only column searches it (data_grid_order.cpp).
class TOrvFlatDBGrid : public TOrvCustomDBGrid {
  ORV_CLASS(TOrvFlatDBGrid, TOrvCustomDBGrid)
  explicit TOrvFlatDBGrid(TComponent* owner);
  void Scroll(int distance) override;
  void ApplyColumnWidths() override;
  void RebuildVectors() override;
  void DoTitleClick(TGridVector* vector) override;
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // Columns resized by the user: each column takes its width, and a grid without a view
  // gets the user's own.
  void ColWidthsChanged() override;
  bool IsSumTitle() override;
  bool CharTyped(QChar key) override;
  const QString& SearchText() const { return searchText_; }
  // Data columns kept fixed at the left of the open list.
  int FixedDataVecsSetting() const { return fixedDataVecs_; }
  void SetFixedDataVecsSetting(int v);
  bool FixedApplied() const { return fixedApplied_; }
  // Title glyphs of an ordered column.
  enum : int { GlyphSortedAZ = 8, GlyphSortedZA = 9 };
  // The order the list is shown in now: the in-memory sorting, else its "ORDER" parameter.
  QString CurrentOrder();
  // Milliseconds since the columns were last rebuilt (a click right after is ignored).
  qint64 SinceLayout() const;

 protected:
  // The column's order name: the field, or the field a lookup is ordered by; empty when the
  // column cannot be ordered.
  QString ColumnOrderName(TOrvDBVector* column);
  void ShowOrderGlyphs();
  void ApplyFixedDataVecs();
  void ApplyRowHeights();

 private:
  int fixedDataVecs_ = 0;
  bool fixedApplied_ = false;
  qint64 lastLayout_ = 0;
  TShiftState clickShift_;
  QString searchText_;
};

// The grid forms and frames place.
// Its titles may stand on several levels (data_grid_titles.cpp).
class TOrvDBGrid : public TOrvFlatDBGrid {
  ORV_CLASS(TOrvDBGrid, TOrvFlatDBGrid)
  explicit TOrvDBGrid(TComponent* owner) : TOrvFlatDBGrid(owner) {}
  void RebuildVectors() override;
  void Paint() override;
};

// Records as columns and fields as rows (data_grid_record.cpp): with SecondColWidth 0 a
// record card, one value column filling the width; otherwise records side by side, each
// that wide. FirstColWidth below 1 means no caption column.
class TOrvDBRecordGrid : public TOrvCustomDBGrid {
  ORV_CLASS(TOrvDBRecordGrid, TOrvCustomDBGrid)
  explicit TOrvDBRecordGrid(TComponent* owner);
  int FirstColWidth() const { return firstColWidth_; }
  void SetFirstColWidth(int v);
  int SecondColWidth() const { return secondColWidth_; }
  void SetSecondColWidth(int v);

  void GetFieldCaption(QString& caption, TField* field) override;
  // Fields shown on the record card (the property view), not those of the list.
  bool DoIsFieldVisible(TField* field) override;
  int RecordColumns() override { return secondColWidth_; }
  void RebuildVectors() override;
  void UpdateRowCount() override;
  void ApplyColumnWidths() override;
  void Scroll(int distance) override;
  void KeyDown(quint16& key, TShiftState shift) override;
  void ScrollAction(int bar, int code, int pos) override;
  // Over a parameter tag (":12") in the SQL texts of a record of the lists of lists: what
  // the tag stands for, from the list parameter hint.
  void GetCellHint(QString& text, int x, int y) override;
  // Over such an SQL text the hint follows the mouse from tag to tag inside the cell too.
  void DoMouseMove(TShiftState shift, int x, int y) override;

 private:
  // The SQL field of the lists of lists under the row at y, when the tag hint applies there.
  TField* SqlHintField(int x, int y);

  int firstColWidth_ = 0;
  int secondColWidth_ = 0;
};

class TOrvDBRecGrid : public TOrvDBRecordGrid {
  ORV_CLASS(TOrvDBRecGrid, TOrvDBRecordGrid)
  explicit TOrvDBRecGrid(TComponent* owner) : TOrvDBRecordGrid(owner) {}
};

// The record grid with the base grid's options as well.
class TOrvObjGrid : public TOrvDBRecGrid {
  ORV_CLASS(TOrvObjGrid, TOrvDBRecGrid)
  explicit TOrvObjGrid(TComponent* owner) : TOrvDBRecGrid(owner) {}
  bool ConfirmDelete() const;
  // Sets or clears the question before deleting, and always drops the indicator.
  void SetConfirmDelete(bool v);
  // The base grid's options; setting them sets the data grid's options they translate to.
  TGridOptions GridOptions() const;
  void SetGridOptions(TGridOptions v);
  static TOrvDBGridOptions FromGridOptions(TGridOptions v);
};

// The grid scripts and stored forms name: the data grid with its data source published, the
// window of records shown row by row.
class TFCustomDBGrid : public TOrvDBGrid {
  ORV_CLASS(TFCustomDBGrid, TOrvDBGrid)
  explicit TFCustomDBGrid(TComponent* owner) : TOrvDBGrid(owner) {}
};

class TFDBGrid : public TFCustomDBGrid {
  ORV_CLASS(TFDBGrid, TFCustomDBGrid)
  explicit TFDBGrid(TComponent* owner) : TFCustomDBGrid(owner) {}
};

namespace orvdbgrid {
// Every data grid owned by the form shows the fields the text names ("*": all, "": the
// grid's own setting).
void SetFormGridsVisibleFields(TComponent* form, const QString& fields);
// Makes the grid classes known to component text and scripts, and gives the record card its
// hints for numbered statement parameters.
void RegisterGridClasses();
// The record bar of a dataset. A sequenced one (its records numbered and counted) runs from
// record 1 to the record count with the current record number as the position; any other
// has five places: 0 at the beginning, 4 at the end, 2 anywhere between.
TScrollBarInfo RecordBarInfo(bool sequenced, int recNo, int recordCount, bool bof, bool eof,
                             int page);
// Where a thumb dropped at pos takes the dataset: on a sequenced one below 2 to the first
// record, below the count to that record number, else to the last; on another by the five
// places (0 first, 1 a page back, 2 nowhere, 3 a page on, 4 last).
struct TThumbMove {
  enum TKind { None, First, Last, Record, Pages } Kind = None;
  int Value = 0;  // the record number, or the pages to move by
};
TThumbMove ThumbMove(bool sequenced, int pos, int recordCount);
// A property description as the title build sees it.
struct TTitleSource {
  QString Name;   // "-..." for a group descriptor
  QString Label;  // its display label; each CR in it adds an empty title
  bool ViewVisible = true;
  bool HasColumn = false;
};
struct TPlacedTitle {
  int Level = 0;
  TExtendedTitle Title;
};
struct TTitleLayout {
  std::vector<TPlacedTitle> Titles;  // in the order they are added, level by level
  int Levels = 0;                    // title levels above the column titles
};
// Group titles from the descriptions in order: a group descriptor titles the columns of the
// fields before it since the previous one, and descriptors in a row stack up.
TTitleLayout BuildGroupTitles(const std::vector<TTitleSource>& props, const QString& visibleFields,
                              bool sumTitle, int gridFontSize);
// The order after a click on a title: ascending first, descending when the title shows the
// ascending glyph, no order when a plain click finds the list ordered by that column
// descending; with Ctrl the other items of the current order stay. Items are
// " NAME " and " NAME DESC", joined with ",".
QString NextOrder(const QString& current, const QString& name, bool ascendingShown, bool ctrl);
// The items of an order text as (name, descending), names in upper case.
std::vector<std::pair<QString, bool>> OrderItems(const QString& order);
// An order text as the dataset's index field names ("A DESC;B") and back.
QString OrderToIndexNames(const QString& order);
QString IndexNamesToOrder(const QString& names);
// What a numeric tag in an SQL text of a list stands for: (the SQL field, the list record's
// ROOTID, the tag, the parameter's position in its statement); empty for no hint.
using TListParamHint = std::function<QString(TField*, const QString&, int, int)>;
// Installs the hint the record grid asks (nullptr: none).
void SetListParamHint(TListParamHint hint);
// The tag at a character of an SQL text: the number after the nearest ":" at or before the
// character (not the text's first one; "-" after ":" makes it negative), and 1 + the commas
// between the preceding ";" (or the text's start) and that ":". Tag 0: none.
struct TTagAt {
  int Tag = 0;
  int Position = 0;
};
TTagAt TagAt(const QString& text, int index);
// Whether a field type is numeric (clipboard, red negatives).
bool IsNumericField(const TField* field);
}  // namespace orvdbgrid
