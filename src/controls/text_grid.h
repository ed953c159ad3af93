/*
 * Declares a grid stack in which TFlippedGrid maps a logical space of vectors and records onto the
 * column and row space of TCustomGrid, swapping the two axes while flipped_ is set and shifting
 * vector positions by offset_. TTextVector items live in a TTextVectors collection that points
 * back at its grid. Each vector keeps a bit set of the properties assigned on it and otherwise
 * falls back to virtual defaults. TTextGrid reaches its seven formats by position in formats_, and
 * its paint code hands those formats and the vectors to the drawing primitives. Every logical
 * index has to pass through the To/From helpers before it reaches a TCustomGrid call.
 */
#pragma once
// The root of the grid family: TOrvFirstGrid (no layout while hidden), TFlippedGrid (vectors
// and records instead of columns and rows, with an optional flip of the two axes) and
// TTextGrid (seven formats from the text styles, vectors with titles, ten glyphs and the
// drawing primitives the descendants paint with).
//
// Construction is in two phases: CreateVectors is virtual, so the vectors are made in
// AfterConstruction (or on the first call of Vectors()), never from the constructor.
#include <algorithm>
#include "text_styles.h"

#include "platform/ui/extctrls.h"
#include "platform/ui/grids.h"

ORV_DECLARE_EXCEPTION(EFirstInvalidGridOperation, Exception)

class TOrvFirstGrid : public TCustomGrid {
  ORV_CLASS(TOrvFirstGrid, TCustomGrid)
  explicit TOrvFirstGrid(TComponent* owner) : TCustomGrid(owner) {}

 protected:
  void VisualChange() override;
};

// Logical indices count from zero past the fixed part, and vectors also past offset_. With
// flipped_ false, FixedCols 1 and offset_ 2, grid column 1 shows vector 2 (GridToVector: 1 + 2 -
// 1), and vector 0 maps to column -1, so it has no column on screen.
class TFlippedGrid : public TOrvFirstGrid {
  ORV_CLASS(TFlippedGrid, TOrvFirstGrid)
  explicit TFlippedGrid(TComponent* owner) : TOrvFirstGrid(owner) {}

  // When true, records run along columns and vectors along rows, so every accessor below swaps Row
  // and Col.
  bool Flipped() const { return flipped_; }
  void SetFlipped(bool v);
  int VectorOffset() const { return offset_; }
  // Only stores the offset and recomputes neither the counts nor the positions, so logical vector
  // counts read afterwards move by the change.
  void SetVectorOffset(int v) { offset_ = v; }

  // Fixed records and fixed vectors: while flipped, the fixed record count is FixedCols and the
  // fixed vector count is FixedRows.
  int GetFixedRows() const { return flipped_ ? FixedCols() : FixedRows(); }
  int GetFixedVectors() const { return flipped_ ? FixedRows() : FixedCols(); }
  int GetRow() const { return flipped_ ? Col() : Row(); }
  int GetCol() const { return flipped_ ? Row() : Col(); }
  // Both setters take grid positions and not logical indices; pass logical ones through
  // RecordToGrid or VectorToGrid first, as SetVectorIndex does.
  void SetRecordPos(int p) { flipped_ ? SetCol(p) : SetRow(p); }
  void SetVectorPos(int p) { flipped_ ? SetRow(p) : SetCol(p); }
  int GetRecordCount() const { return flipped_ ? ColCount() : RowCount(); }
  int GetVectorCount() const { return flipped_ ? RowCount() : ColCount(); }
  void SetRecordCount(int n);
  void SetVectorCount(int n);
  // Example: FixedRows 1 and Row 3 give record index 2.
  int GetRecordIndex() const { return GetRow() - GetFixedRows(); }
  int GetVectorIndex() const { return GetCol() + offset_ - GetFixedVectors(); }
  int GetLogicalRecordCount() const { return GetRecordCount() - GetFixedRows(); }
  // Example: ColCount 5, one fixed column and offset_ 2 give 6 logical vectors, counting the two
  // shifted off before the first grid column.
  int GetLogicalVectorCount() const { return GetVectorCount() + offset_ - GetFixedVectors(); }
  int RecordToGrid(int i) const { return i + GetFixedRows(); }
  int GridToRecord(int p) const { return p - GetFixedRows(); }
  int VectorToGrid(int i) const { return i + GetFixedVectors() - offset_; }
  int GridToVector(int p) const { return p + offset_ - GetFixedVectors(); }
  // Counted past the fixed part, or past the one being set (see SetFixedRecords).
  void SetLogicalRecordCount(int n) { SetRecordCount(n + std::max(GetFixedRows(), comingFixed_)); }
  // Inverse of GetLogicalVectorCount: n 6, one fixed vector and offset_ 2 set the grid count to 5.
  void SetLogicalVectorCount(int n) { SetVectorCount(n + GetFixedVectors() - offset_); }
  void SetVectorIndex(int i) { SetVectorPos(VectorToGrid(i)); }
  void SetFixedRecords(int n);
  void SetFixedVectors(int n);
  // Returns a grid position, so subtract the fixed records to get a record index.
  int GetTopRecord() const { return flipped_ ? LeftCol() : TopRow(); }
  void SetTopRecord(int i);
  // (vector index, record index) of a grid cell and of a client point.
  TGridCoord GridToLogical(int col, int row) const;
  TGridCoord MouseToLogical(int x, int y) const;
  // Takes a grid position; while flipped it repaints a row.
  void InvalidateVector(int p) { flipped_ ? InvalidateRow(p) : InvalidateCol(p); }

 private:
  bool flipped_ = false;
  int offset_ = 0;
  // Fixed record count that SetLogicalRecordCount already counts in, taking the larger of it and
  // the current fixed rows.
  int comingFixed_ = 0;
};

class TTextGrid;
class TTextVectors;

// Format of a vector's title, centred unless an alignment is assigned, with a caption and two
// indices that stay -1 until set.
class TTextTitle : public TTextFormat {
  ORV_CLASS(TTextTitle, TTextFormat)
  explicit TTextTitle(TCollection* collection) : TTextFormat(collection) {}
  TTextTitle(TCollection* collection, TTextFormat* parent) : TTextFormat(collection, parent) {}

  QString Caption() const;
  virtual void SetCaption(const QString& v);
  int IndIndex() const;
  virtual void SetIndIndex(int v);
  int IndOffset() const;
  virtual void SetIndOffset(int v);

  TAlignment GetDefaultAlignment() const override { return taCenter; }
  TTextFormat* GetOwnerFormat() override;
  void Reset() override;
  void Assign(TPersistent* source) override;
  class TTextVector* Vector() const;

 private:
  QString caption_;
  int indIndex_ = -1;
  int indOffset_ = -1;
};

// A title whose caption passes through to the vector's data.
class TPassthroughVectorTitle : public TTextTitle {
  ORV_CLASS(TPassthroughVectorTitle, TTextTitle)
  using TTextTitle::TTextTitle;
};

class TTextVector : public TTextFormat {
  ORV_CLASS(TTextVector, TTextFormat)
  explicit TTextVector(TCollection* collection);
  ~TTextVector() override;
  void AfterConstruction() override;

  // Each bit marks a property assigned on this vector. While a bit is clear the getter answers
  // from the matching GetDefault* virtual, as ImageDisplay shows.
  enum : quint32 {
    vfCaption = 1,
    vfIndIndex = 2,
    vfIndOffset = 4,
    vfWidth = 8,
    vfReadOnly = 0x10,
    vfImageDisplay = 0x20,
  };
  quint32 Flags() const { return flags_; }
  void SetFlag(quint32 flag) { flags_ |= flag; }
  // Clears only the given bits. For image display the stored value stays, but it is ignored until
  // vfImageDisplay is set again.
  void ClearFlags(quint32 flags) { flags_ &= ~flags; }

  // Virtual factory, so descendants can give their vectors another title class.
  virtual TTextTitle* CreateTitle(TCollection* collection);
  virtual QString GetDefaultCaption() const { return QString(); }
  virtual bool GetDefaultImageDisplay() const { return false; }
  virtual int GetDefaultIndIndex() const { return -1; }
  virtual int GetDefaultIndOffset() const { return -1; }
  virtual bool GetReadOnly() const;
  virtual void AssignVector(TTextVector* source);
  virtual void SetImageDisplay(bool v);
  virtual void SetReadOnly(bool v);
  virtual void SetWidth(int v);
  virtual bool GetDefaultReadOnly() const;
  virtual int GetDefaultWidth() const;

  bool ImageDisplay() const {
    return (flags_ & vfImageDisplay) != 0 ? imageDisplay_ : GetDefaultImageDisplay();
  }
  // Goes through the virtual GetReadOnly so descendants can change how the answer is reached.
  bool ReadOnly() const { return GetReadOnly(); }
  int Width() const;
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  TTextTitle* Title() const { return title_; }
  // Copies v into the existing title through Assign and never replaces the pointer, so the caller
  // keeps ownership of v. Nothing happens while title_ is null.
  void SetTitle(TTextTitle* v) {
    if (title_ != nullptr) title_->Assign(v);
  }
  TTextGrid* Grid() const;

  TTextFormat* GetOwnerFormat() override;
  void Reset() override;
  void Assign(TPersistent* source) override;

 private:
  quint32 flags_ = 0;
  bool imageDisplay_ = false;
  bool readOnly_ = false;
  int width_ = 64;
  bool visible_ = false;
  TTextTitle* title_ = nullptr;
};

// Collection of a grid's vectors, holding a back pointer to that grid.
class TTextVectors : public TNamedCollection {
  ORV_CLASS(TTextVectors, TNamedCollection)
  TTextVectors(TTextGrid* grid, TClass itemClass);
  TTextGrid* Grid() const { return grid_; }
  void SetGrid(TTextGrid* grid) { grid_ = grid; }
  TTextVector* Vector(int index) const;
  bool HasOwnTitles() const;
  // Empty by default; descendants rebuild their vectors here.
  virtual void Rebuild() {}
  // A vector joins before its construction ends: the grid's layout bracket opened then is
  // closed by the vector once it is whole.
  bool TakePendingLayout() {
    // Counts down to zero and never below it, and each true result stands for exactly one layout
    // bracket the caller must close.
    if (pendingLayouts_ == 0) return false;
    --pendingLayouts_;
    return true;
  }

 protected:
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

 private:
  TTextGrid* grid_;
  int pendingLayouts_ = 0;
};

// Text grid with seven positional formats, vectors and titles, an image list and the primitives
// that paint cells.
class TTextGrid : public TFlippedGrid {
  ORV_CLASS(TTextGrid, TFlippedGrid)
  explicit TTextGrid(TComponent* owner);
  ~TTextGrid() override;
  void AfterConstruction() override;

  // Positions in formats_, which Formats() reads by index. This order has to match the order in
  // which the formats are added to the collection.
  enum {
    kFormat,
    kFixedFormat,
    kGroupFormat,
    kGroupFixedFormat,
    kSunkFormat,
    kSunkFixedFormat,
    kHighlightFormat
  };
  TTextFormat* Formats(int i) const { return formats_->Format(i); }
  TTextFormat* Format() const { return Formats(kFormat); }
  TTextFormat* FixedFormat() const { return Formats(kFixedFormat); }
  TTextFormat* GroupFormat() const { return Formats(kGroupFormat); }
  TTextFormat* GroupFixedFormat() const { return Formats(kGroupFixedFormat); }
  TTextFormat* SunkFormat() const { return Formats(kSunkFormat); }
  TTextFormat* SunkFixedFormat() const { return Formats(kSunkFixedFormat); }
  TTextFormat* HighlightFormat() const { return Formats(kHighlightFormat); }
  // Copies v into the stored format, which keeps its identity. Through TTextFormat::Assign only
  // the values assigned in v are taken.
  void SetFormatAt(int i, TTextFormat* v) { Formats(i)->Assign(v); }
  void SetFormat(TTextFormat* v) { SetFormatAt(kFormat, v); }
  void SetFixedFormat(TTextFormat* v) { SetFormatAt(kFixedFormat, v); }
  void SetGroupFormat(TTextFormat* v) { SetFormatAt(kGroupFormat, v); }
  void SetGroupFixedFormat(TTextFormat* v) { SetFormatAt(kGroupFixedFormat, v); }
  void SetSunkFormat(TTextFormat* v) { SetFormatAt(kSunkFormat, v); }
  void SetSunkFixedFormat(TTextFormat* v) { SetFormatAt(kSunkFixedFormat, v); }
  void SetHighlightFormat(TTextFormat* v) { SetFormatAt(kHighlightFormat, v); }
  // A grid format is stored when it differs from the style it is named after.
  static bool FormatStored(const TObject* grid, int i);
  // Binds the format index at compile time, so each format property gets a plain function that
  // takes only the object.
  template <int I>
  static bool IsFormatStored(const TObject* grid) {
    return FormatStored(grid, I);
  }
  void SetGridColor(TColor v);
  // Shortcuts to FixedFormat. Setting the colour marks it assigned there, and SetTitleFont goes
  // through TTextFormat::SetFont, which also forces the font charset after the copy.
  TColor GridFixedColor() const { return FixedFormat()->Color(); }
  void SetGridFixedColor(TColor v) { FixedFormat()->SetColor(v); }
  TFont* TitleFont() const { return FixedFormat()->Font(); }
  void SetTitleFont(TFont* v) { FixedFormat()->SetFont(v); }

  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  TCustomImageList* Glyphs() const { return glyphs_; }
  TTextVectors* Vectors();
  TNamedCollection* Titles() const { return titles_; }
  bool CustomVisibleUpdate() const { return customVisibleUpdate_; }
  void SetCustomVisibleUpdate(bool v) { customVisibleUpdate_ = v; }
  int RowLines() const { return rowLines_; }
  void SetRowLines(int v) { rowLines_ = v; }
  int TitleLines() const { return titleLines_; }
  void SetTitleLines(int v) { titleLines_ = v; }

  // The ten virtuals the family overrides.
  virtual int GetRecordState() { return 0; }
  virtual void BeginLayout() {}
  virtual TTextVectors* CreateVectors();
  // width is passed by reference, so the routine can report the width it used back to the caller.
  virtual void DrawCellImage(TRect& rect, TTextFormat* format, int imageIndex, int slot,
                             TCustomImageList* list, int& width, int extra, int offset);
  virtual void EndLayout() {}
  virtual void VectorChanged(TObject* sender);
  virtual bool GetReadOnly() const;
  virtual void VectorsChanged() {}
  // Only stores the flag; the grid's GetReadOnly is virtual and decides how the flag is used.
  virtual void SetGridReadOnly(bool v) { readOnlyFlag_ = v; }
  virtual void VectorUpdated(TTextVector* vector);

  // Drawing primitives.
  int GetTextRowHeight(TTextFormat* format);
  // Primitives the descendants paint with. FitText hands back the margin and whether the text was
  // cut through its reference arguments.
  void SetCellColors(TTextFormat* format, TColor fontColor);
  void DrawAlignedText(TRect rect, TTextFormat* vector, const QString& text, TAlignment alignment);
  QString FitText(const QString& text, int width, int reserve, int& margin, bool& truncated);
  void DrawDataContent(TRect rect, TTextFormat* format, TTextVector* vector, const QString& text,
                       int glyphIndex, int glyphSlot, TColor fontColor, TAlignment alignment);
  void DrawTitleContent(TRect rect, TTextFormat* format, TTextVector* vector, const QString& text,
                        int glyphIndex, TColor fontColor, TAlignment alignment);
  void DrawGlyphContent(TRect rect, TTextFormat* format, const QString& text, int glyphIndex);

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  // The canvas texts are measured with (the painting canvas; tests give a fixed-metric one).
  virtual TCanvas* MeasureCanvas() { return Canvas(); }

 private:
  void LoadGlyphs();
  void AddStyleFormat(const char* styleName);

  // Positional formats addressed by the enum above.
  TTextFormats* formats_ = nullptr;
  TCustomImageList* glyphs_ = nullptr;
  TCustomImageList* images_ = nullptr;
  // Stays null until the vectors are first made; read it through Vectors().
  TTextVectors* vectors_ = nullptr;
  TNamedCollection* titles_ = nullptr;
  bool readOnlyFlag_ = false;
  bool customVisibleUpdate_ = false;
  // Line counts per data row and per title row, both 1 by default; the setters only store them.
  int rowLines_ = 1;
  int titleLines_ = 1;
};

