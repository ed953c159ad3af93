/*
 * Holds a bitmap control and a list of equal-sized images cut from horizontal strips. TImage draws
 * its picture at the origin, centred, or stretched to the client area. AddMasked is the single
 * entry point for images: it turns one colour transparent and cuts the strip into width_-wide
 * pieces, and Add and the stream reader both go through it. The list is streamed as a PNG strip
 * under "Bitmap"; data that does not load as PNG is kept in unread_ and written back unchanged. A
 * name-keyed table of PNG data, with names compared regardless of case, feeds bitmaps by name.
 */
#include "images.h"

#include "platform/classes/filer.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

// ---- TImage --------------------------------------------------------------------------------

ORV_DESCRIBE(TImage) {
  c.Prop("Center", &TImage::Center, &TImage::SetCenter).Default(0);
  c.Prop("Picture", &TImage::Picture, &TImage::SetPicture);
  c.Prop("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(0);
  c.Prop("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(0);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 105, 105);
}
TImage::~TImage() = default;
void TImage::SetPicture(TBitmap* v) {
  picture_->Assign(v);
  Invalidate();
}
void TImage::SetStretch(bool v) {
  stretch_ = v;
  Invalidate();
}
void TImage::SetCenter(bool v) {
  center_ = v;
  Invalidate();
}
void TImage::SetTransparent(bool v) {
  picture_->SetTransparent(v);
  Invalidate();
}

void TImage::Paint() {
  TCanvas& c = *Canvas();
  if (picture_->Empty()) return;
  if (stretch_) {
    c.StretchDraw(ClientRect(), picture_.get());
    return;
  }
  int x = 0, y = 0;
  if (center_) {
    // The offset is negative when the picture is larger than the control, e.g. (105 - 145) / 2 =
    // -20, so the picture is cut equally on both sides.
    x = (Width() - picture_->Width()) / 2;
    y = (Height() - picture_->Height()) / 2;
  }
  c.Draw(x, y, picture_.get());
}

// ---- Image lists --------------------------------------------------------------------------------

ORV_DESCRIBE(TCustomImageList) {
  c.Prop("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor)
      .Type(TColorType())
      .Default(clNone);
  c.Prop("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
  c.Prop("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
  c.Prop("OnChange", &TCustomImageList::OnChange);
}
ORV_DESCRIBE(TImageList) {}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::SetWidth(int v) {
  // The stored images were cut to the old size, so a new size empties the list and raises
  // OnChange.
  if (v == width_) return;
  width_ = v;
  Clear();
}
void TCustomImageList::SetHeight(int v) {
  if (v == height_) return;
  height_ = v;
  Clear();
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (image == nullptr || image->Image().isNull()) return -1;
  const int first = Count();
  QImage src = image->Image().convertToFormat(QImage::Format_ARGB32);
  if (maskColor != clNone) {
    // Only the RGB bits are compared; matching pixels become 0, which is fully transparent.
    const QRgb key = ToQColor(maskColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < src.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
      for (int x = 0; x < src.width(); ++x) {
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
      }
    }
  }
  // Example: a 50 px strip with width_ 16 gives 3 images and drops the last 2 px; a strip narrower
  // than width_ still gives one image, padded with transparency.
  const int n = std::max(1, src.width() / std::max(1, width_));
  for (int i = 0; i < n; ++i) {
    QImage part(width_, height_, QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    QPainter p(&part);
    // Each piece starts at i * width_; source rows beyond height_ are cut off, and a shorter
    // source leaves the rest transparent.
    p.drawImage(0, 0, src, i * width_, 0, width_, height_);
    p.end();
    images_.push_back(part);
  }
  OnChange(this);
  return first;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  (void)mask;
  return AddMasked(image,
                   image != nullptr && image->Transparent() ? image->TransparentColor() : clNone);
}

void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count())
    throw EInvalidOperation(QStringLiteral("Image index out of range"));
  images_.erase(images_.begin() + index);
  OnChange(this);
}

void TCustomImageList::Clear() {
  images_.clear();
  // Clearing also drops unread stream data, so a cleared list writes no Bitmap data.
  unread_.clear();
  OnChange(this);
}

const QImage& TCustomImageList::Image(int index) const {
  if (index < 0 || index >= Count())
    throw EInvalidOperation(QStringLiteral("Image index out of range"));
  return images_[size_t(index)];
}

void TCustomImageList::GetBitmap(int index, TBitmap* out) const {
  if (out != nullptr) out->SetImage(Image(index));
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const {
  if (canvas == nullptr || index < 0 || index >= Count()) return;
  TBitmap b;
  // The image is copied, so the grey conversion for a disabled draw leaves the stored image
  // untouched.
  QImage img = images_[size_t(index)];
  if (!enabled)
    img = img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
  b.SetImage(img);
  canvas->Draw(x, y, &b);
}

void TCustomImageList::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  // Stored as a PNG strip; data of another kind (a stored bitmap stream) is kept as
  // it came and written back.
  filer->DefineBinaryProperty(
      QStringLiteral("Bitmap"),
      [this](const QByteArray& data) {
        QImage strip;
        // Data that is not PNG is kept as it came and leaves the images unchanged.
        if (!strip.loadFromData(data, "PNG")) {
          unread_ = data;
          return;
        }
        TBitmap b;
        b.SetImage(strip);
        // The loaded strip replaces the list and is cut using whatever width_ is in effect when
        // the data is read.
        images_.clear();
        AddMasked(&b, clNone);
      },
      [this]() -> QByteArray {
        // Kept data that never loaded is written back in place of the images.
        if (!unread_.isEmpty()) return unread_;
        // The strip is width_ times Count wide, e.g. 3 images of 16 px make a 48×16 strip.
        QImage strip(width_ * Count(), height_, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        for (int i = 0; i < Count(); ++i) p.drawImage(i * width_, 0, images_[size_t(i)]);
        p.end();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        strip.save(&buffer, "PNG");
        return out;
      },
      Count() > 0 || !unread_.isEmpty());
}

namespace {
QHash<QString, QByteArray>& BitmapResources() {
  static QHash<QString, QByteArray> table;
  return table;
}
}  // namespace

void RegisterBitmapResource(const QString& name, const QByteArray& png) {
  // Names are stored upper-cased so later lookups ignore case.
  BitmapResources().insert(name.toUpper(), png);
}

bool BitmapFromResource(const QString& name, TBitmap* out) {
  auto it = BitmapResources().constFind(name.toUpper());
  // An unknown name or a null target gives false; otherwise the result is whatever LoadFromData
  // reports.
  if (it == BitmapResources().constEnd() || out == nullptr) return false;
  return out->LoadFromData(it.value());
}

QIcon ImageListIcon(TComponent* images, int index) {
  auto* list = dynamic_cast<TCustomImageList*>(images);
  // A component that is not an image list, or an index out of range, gives an empty icon.
  if (list == nullptr || index < 0 || index >= list->Count()) return QIcon();
  return QIcon(QPixmap::fromImage(list->Image(index)));
}
