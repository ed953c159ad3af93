/*
 * Declares a list view kept as a model: TCustomListView owns one TListItems, which keeps its items
 * as raw pointers in a vector, and each TListItem points back at that TListItems. Item setters
 * reach the list's private Changed() through friendship, and the list reaches the view's
 * ItemsChanged() and SelectFromView() the same way. The view stores its selection as a qint64
 * rather than an item pointer, and Selected() turns it back into an item. Images are plain
 * component pointers that Notification can clear.
 */
#pragma once
// List views.
#include "controls.h"

#include "platform/rtl/stringlist.h"

class TListItems;
class TCustomListView;

ORV_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)

class TListItem : public TPersistent {
  ORV_CLASS(TListItem, TPersistent)
  explicit TListItem(TListItems* owner);
  ~TListItem() override;
  TListItems* Owner() const { return owner_; }
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  // The item owns its Data object: it is freed with the item or when replaced.
  TObject* Data() const { return data_; }
  void SetData(TObject* v);
  TStrings* SubItems() const { return subItems_.get(); }
  bool Selected() const;
  void SetSelected(bool v);
  int Index() const;
  void Delete();

 private:
  TListItems* owner_;
  QString caption_;
  int imageIndex_ = -1;
  TObject* data_ = nullptr;
  std::unique_ptr<TStrings> subItems_;
};

class TListItems : public TPersistent {
  ORV_CLASS(TListItems, TPersistent)
  explicit TListItems(TCustomListView* owner);
  ~TListItems() override;
  TCustomListView* Owner() const { return owner_; }
  int Count() const { return int(items_.size()); }
  TListItem* Item(int index) const;
  TListItem* Add();
  TListItem* Insert(int index);
  void Delete(int index);
  void Clear();
  int IndexOf(const TListItem* item) const;
  // Calls nest: each BeginUpdate must be matched by one EndUpdate, since only the counter records
  // how deep the batch is.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

 private:
  // Lets item setters call Changed() so the view hears about caption, image or selection edits.
  friend class TListItem;
  void Changed();
  TCustomListView* owner_;
  std::vector<TListItem*> items_;
  int updateCount_ = 0;
};

// The bool& lets a handler switch off the default drawing of the item; the text literal gives the
// event's signature in Pascal form.
ORV_EVENT(TLVCustomDrawItemEvent, void(TObject*, TListItem*, TCustomDrawState, bool&),
          "procedure(Sender: TCustomListView; Item: TListItem; State: TCustomDrawState; var "
          "DefaultDraw: Boolean)")
ORV_EVENT(TLVSelectItemEvent, void(TObject*, TListItem*, bool),
          "procedure(Sender: TObject; Item: TListItem; Selected: Boolean)")

class TCustomListView : public TWinControl {
  ORV_CLASS(TCustomListView, TWinControl)
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;
  TListItems* Items() const { return items_.get(); }
  TListItem* Selected() const;
  void SetSelected(TListItem* item);
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle v);
  TComponent* LargeImages() const { return largeImages_; }
  void SetLargeImages(TComponent* v);
  TComponent* SmallImages() const { return smallImages_; }
  void SetSmallImages(TComponent* v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { multiSelect_ = v; }
  TCanvas* Canvas() const { return canvas_.get(); }
  virtual bool CustomDrawItem(TListItem* item, TCustomDrawState state);
  void PaintItems(TCanvas& canvas);
  void Notification(TComponent* component, TOperation operation) override;

  TLVCustomDrawItemEvent OnCustomDrawItem;
  TLVSelectItemEvent OnSelectItem;
  TNotifyEvent OnChange;

 protected:
  // Items and the item list call the protected ItemsChanged and SelectFromView below.
  friend class TListItems;
  friend class TListItem;
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidget() override;
  void ItemsChanged();
  void SelectFromView(int row);

 private:
  std::unique_ptr<TListItems> items_;
  std::unique_ptr<TCanvas> canvas_;
  // A number, not a pointer, starting at 0 before any selection is made; Selected() derives the
  // item from it.
  qint64 selected_ = 0;
  TViewStyle viewStyle_ = vsIcon;
  TComponent* largeImages_ = nullptr;
  TComponent* smallImages_ = nullptr;
  bool readOnly_ = false;
  bool multiSelect_ = false;
  bool syncing_ = false;
};

class TListView : public TCustomListView {
  ORV_CLASS(TListView, TCustomListView)
  explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};
