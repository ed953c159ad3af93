#pragma once
// Pictures: the image control, image lists, and the compiled-in bitmap resources.
#include "controls.h"

#include <QtGui/QImage>

class QIcon;

class TImage : public TGraphicControl {
  ORV_CLASS(TImage, TGraphicControl)
  explicit TImage(TComponent* owner);
  ~TImage() override;
  TBitmap* Picture() const { return picture_.get(); }
  void SetPicture(TBitmap* v);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Transparent() const { return picture_->Transparent(); }
  void SetTransparent(bool v);
  void Paint() override;

 private:
  std::unique_ptr<TBitmap> picture_;
  bool stretch_ = false;
  bool center_ = false;
};

// Pictures of one size, drawn by index.
class TCustomImageList : public TComponent {
  ORV_CLASS(TCustomImageList, TComponent)
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;
  int Width() const { return width_; }
  void SetWidth(int v);
  int Height() const { return height_; }
  void SetHeight(int v);
  int Count() const { return int(images_.size()); }
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor v) { bkColor_ = v; }
  // Adds a picture (a strip wider than Width gives several); answers the first index.
  int Add(TBitmap* image, TBitmap* mask);
  int AddMasked(TBitmap* image, TColor maskColor);
  void Delete(int index);
  void Clear();
  void GetBitmap(int index, TBitmap* out) const;
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
  const QImage& Image(int index) const;
  void DefineProperties(TFiler* filer) override;

  TNotifyEvent OnChange;

 private:
  std::vector<QImage> images_;
  QByteArray unread_;  // stored data that did not decode: written back as it came
  int width_ = 16;
  int height_ = 16;
  TColor bkColor_ = clNone;
};

class TImageList : public TCustomImageList {
  ORV_CLASS(TImageList, TCustomImageList)
  explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};

// Registers PNG pictures under names (compiled-in resources); BitmapFromResource loads one.
void RegisterBitmapResource(const QString& name, const QByteArray& png);
bool BitmapFromResource(const QString& name, TBitmap* out);

// The icon of an image list's picture (a null icon when images is no image list or the index
// is out of range).
QIcon ImageListIcon(TComponent* images, int index);
