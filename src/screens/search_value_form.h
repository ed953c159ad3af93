#pragma once
// "Выбор значения": the distinct values of one search property in a list with the property's
// caption as title row; typing the first letters walks to the first value that begins with
// them (a pause of more than two seconds starts a new prefix), OK or a double click returns
// the current row's value.
#include "tool_windows.h"

#include "platform/ui/grids.h"

#include <QtCore/QStringList>

class TOrvFilterGroupBox;
class TStringGrid;

class TSearchSelectForm : public TResultForm {
  ORV_CLASS(TSearchSelectForm, TResultForm)
  explicit TSearchSelectForm(TComponent* owner) : TResultForm(owner) {}
  void Loaded() override;

  static constexpr int kMaxPrefix = 32;
  static constexpr qint64 kPrefixPauseMs = 2000;
  // The tick count in milliseconds (one for the whole program); tests set their own.
  using TTickSource = qint64 (*)();
  static void SetTickSource(TTickSource source);

  // First entry the title, then one value per row.
  void SetItems(const QStringList& items);
  void SelectText(const QString& text);
  QString GetSelectedText() const;

  void SearchGridDblClick(TObject*);
  void OkBtnClick(TObject* sender) override;
  void WizCancelMIClick(TObject*);
  void SearchGridKeyPress(TObject*, QChar& key);
  void SearchGridDrawCell(TObject*, int col, int row, TRect rect, TGridDrawState state);
  void SearchGridSelectCell(TObject*, int col, int row, bool& canSelect);

  const QString& TypedText() const { return typed_; }

  TOrvFilterGroupBox* DBGroupBox = nullptr;
  TStringGrid* SearchGrid = nullptr;

 private:
  // Makes the row current and scrolls it to the top as far as the grid can.
  void ShowRow(int row);

  QString typed_;
  int searchStart_ = 1;
};
