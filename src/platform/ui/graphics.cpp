/*
 * Maps the framework's colors, fonts, pens and brushes onto Qt and draws through a QPainter.
 * TFont, TPen and TBrush hold plain values and report a change through Changed, which runs
 * ChangeCallback and then OnChange; TFont also drops its cached QFont there. TCanvas owns one of
 * each, turns them into painter state on each drawing call, and does nothing while it has no
 * painter. TRecordingCanvas writes each call as a line of text into Calls instead of drawing.
 * TBitmap keeps a QImage, or the raw bytes it could not decode, and lends a canvas whose painter
 * lives until EndPaint, which SetSize, LoadFromData, SetImage and Assign run before they replace
 * the image.
 */
#include "graphics.h"

#include "coords.h"

#include "platform/classes/intidents.h"

#include "platform/classes/filer.h"
#include "platform/rtl/exceptions.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include <algorithm>
#include <cmath>
#include <thread>

// The value ColorToRGB gives is split into red, green and blue; the QColor is left fully opaque.
QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Alpha is dropped, so a round trip through ToQColor loses any transparency.
TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// ---- Graphics objects ----------------------------------------------------------------

ORV_DESCRIBE(TGraphicsObject) { c.Prop("OnChange", &TGraphicsObject::OnChange); }

// The callback, when set, runs before the OnChange event.
void TGraphicsObject::Changed() {
  if (ChangeCallback) ChangeCallback();
  OnChange(this);
}

// Size is not stored because it is derived from Height, so only Height reaches component text;
// both use the font-height range.
ORV_DESCRIBE(TFont) {
  c.Prop("Charset", &TFont::Charset, &TFont::SetCharset).Type(TFontCharsetType()).Default(1);
  c.Prop("Color", &TFont::Color, &TFont::SetColor).Type(TColorType());
  c.Prop("Height", &TFont::Height, &TFont::SetHeight).Type(TFontHeightType());
  c.Prop("Name", &TFont::Name, &TFont::SetName);
  c.Prop("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  c.Prop("Size", &TFont::Size, &TFont::SetSize).Type(TFontHeightType()).Stored(false);
  c.Prop("Style", &TFont::Style, &TFont::SetStyle);
}

namespace {

// Integer under its own name, holding only -limit..limit.
const TTypeInfo* IntegerUpTo(int limit) {
  // A copy of the int type info, so the limits bind only this new type; each caller below keeps
  // its copy in a function-local static, made once.
  auto* t = new TTypeInfo(*TypeInfoFor<int>());
  t->MinValue = -limit;
  t->MaxValue = limit;
  return t;
}

}  // namespace

const TTypeInfo* TCoordType() {
  static const TTypeInfo* t = IntegerUpTo(kMaxCoord);
  return t;
}

const TTypeInfo* TFontHeightType() {
  static const TTypeInfo* t = IntegerUpTo(kMaxFontHeight);
  return t;
}

TFont::TFont() = default;

void TFont::SetName(const QString& v) {
  if (v == name_) return;
  name_ = v;
  Changed();
}
// Points from the pixel height at 96 per inch, with the sign flipped: a Height of -16 gives 16 *
// 72 / 96 = 12 points, a Height of 16 gives -12.
int TFont::Size() const { return -int(std::lround(height_ * 72.0 / 96.0)); }
// Points become a negative pixel height: 12 points gives 16 pixels, stored as -16. SetHeight
// clamps again and fires Changed only on a real change.
void TFont::SetSize(int points) {
  SetHeight(-int(std::lround(
      std::clamp(points * 96.0 / 72.0, -double(kMaxFontHeight), double(kMaxFontHeight)))));
}
void TFont::SetHeight(int v) {
  // Clamping comes before the comparison, so a value out of range that clamps to the current
  // height fires nothing.
  v = std::clamp(v, -kMaxFontHeight, kMaxFontHeight);
  if (v == height_) return;
  height_ = v;
  Changed();
}
void TFont::SetStyle(TFontStyles v) {
  if (v == style_) return;
  style_ = v;
  Changed();
}
void TFont::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  // Color goes through ColorChanged rather than Changed, which is the path that resets the cached
  // QFont.
  ColorChanged();
}
void TFont::SetCharset(int v) {
  if (v == charset_) return;
  charset_ = v;
  Changed();
}
void TFont::SetPitch(TFontPitch v) {
  if (v == pitch_) return;
  pitch_ = v;
  Changed();
}

// Identical fonts do nothing; fonts that differ only in color copy the color and take the
// ColorChanged path, like SetColor; any other difference copies all six values and fires Changed
// once instead of once per setter.
void TFont::Assign(TPersistent* source) {
  if (auto* f = dynamic_cast<TFont*>(source)) {
    if (Equals(*f)) return;
    if (name_ == f->name_ && height_ == f->height_ && style_ == f->style_ &&
        charset_ == f->charset_ && pitch_ == f->pitch_) {
      color_ = f->color_;
      ColorChanged();
      return;
    }
    name_ = f->name_;
    height_ = f->height_;
    style_ = f->style_;
    color_ = f->color_;
    charset_ = f->charset_;
    pitch_ = f->pitch_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

bool TFont::Equals(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
         charset_ == o.charset_ && pitch_ == o.pitch_;
}

namespace {

// The installed family for a name: the name itself, else its stand-in, else DejaVu Sans.
QString FindFamily(const QString& name) {
  static const struct {
    const char* from;
    const char* to;
  } kMap[] = {
      {"MS Sans Serif", "DejaVu Sans"},
      {"Microsoft Sans Serif", "DejaVu Sans"},
      {"Tahoma", "DejaVu Sans"},
      {"Verdana", "DejaVu Sans"},
      {"Arial", "Liberation Sans"},
      {"Segoe UI", "DejaVu Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Times", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Courier", "DejaVu Sans Mono"},
      {"Lucida Console", "DejaVu Sans Mono"},
      {"MS Serif", "DejaVu Serif"},
  };
  // The installed family list is read once for the whole process; families installed later are not
  // seen.
  static const QStringList families = QFontDatabase::families();
  // An installed name wins, matched without regard to case, and is returned as given.
  if (families.contains(name, Qt::CaseInsensitive)) return name;
  // Only the first table entry matching the name, without regard to case, decides; a name that is
  // neither installed nor in the table gets the sans default below.
  for (const auto& m : kMap) {
    if (name.compare(QLatin1String(m.from), Qt::CaseInsensitive) != 0) continue;
    const QString to = QLatin1String(m.to);
    if (families.contains(to)) return to;
    // Liberation missing: the DejaVu family of the same kind.
    if (to.endsWith(QLatin1String("Mono"))) return QStringLiteral("DejaVu Sans Mono");
    if (to.endsWith(QLatin1String("Serif"))) return QStringLiteral("DejaVu Serif");
    return QStringLiteral("DejaVu Sans");
  }
  return QStringLiteral("DejaVu Sans");
}

}  // namespace

// Remembers FindFamily's answer for each requested name, defaults included, so the table scan runs
// once per name.
QString MapFontFamily(const QString& name) {
  static QHash<QString, QString> mapped;
  auto it = mapped.constFind(name);
  if (it != mapped.constEnd()) return it.value();
  const QString family = FindFamily(name);
  mapped.insert(name, family);
  return family;
}

// Reads the family list on one background thread so later lookups find it ready, then calls then
// on that thread, not the caller's. A second call returns at once and its then never runs; without
// a QGuiApplication nothing starts and then is not called.
void ReadFontsAhead(void (*then)()) {
  static std::thread* reader = nullptr;
  if (reader != nullptr || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return;
  reader = new std::thread([then] {
    QFontDatabase::families();
    if (then != nullptr) then();
  });
  // The join runs when the QCoreApplication is destroyed, so the reader has finished before the
  // application is gone.
  qAddPostRoutine([] {
    if (reader->joinable()) reader->join();
  });
}

void TFont::Changed() {
  // The cache is dropped before listeners are told, so one that calls ToQFont gets the new values.
  qfont_.reset();
  TGraphicsObject::Changed();
}

// Built on first use and cached until Changed. A negative height is used as a pixel size: -16
// gives 16. A positive height is scaled by four fifths with a floor of 1: 20 gives 16, 1 gives 0
// raised to 1. Zero keeps Qt's default size.
const QFont& TFont::ToQFont() const {
  if (qfont_) return *qfont_;
  QFont f(MapFontFamily(name_));
  if (height_ < 0)
    f.setPixelSize(-height_);
  else if (height_ > 0)
    f.setPixelSize(std::max(1, height_ * 4 / 5));
  f.setBold(style_.Contains(fsBold));
  f.setItalic(style_.Contains(fsItalic));
  f.setUnderline(style_.Contains(fsUnderline));
  f.setStrikeOut(style_.Contains(fsStrikeOut));
  // Only fpFixed changes the QFont; other pitches keep its default.
  if (pitch_ == fpFixed) f.setFixedPitch(true);
  qfont_ = f;
  return *qfont_;
}

ORV_DESCRIBE(TPen) {
  c.Prop("Color", &TPen::Color, &TPen::SetColor).Type(TColorType()).Default(clBlack);
  c.Prop("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  c.Prop("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  c.Prop("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}
void TPen::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  Changed();
}
void TPen::SetWidth(int v) {
  if (v == width_) return;
  width_ = v;
  Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (v == style_) return;
  style_ = v;
  Changed();
}
void TPen::SetMode(TPenMode v) {
  if (v == mode_) return;
  mode_ = v;
  Changed();
}
// Unlike the setters, copies all four values and fires Changed even when nothing differs.
void TPen::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TPen*>(source)) {
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

ORV_DESCRIBE(TBrush) {
  c.Prop("Color", &TBrush::Color, &TBrush::SetColor).Type(TColorType()).Default(clWhite);
  c.Prop("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}
// Giving a clear brush a color makes it solid, even when the color is unchanged: a clear brush set
// to its current color still turns solid and fires Changed.
void TBrush::SetColor(TColor v) {
  if (v == color_ && style_ != bsClear) return;
  color_ = v;
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
  if (v == style_) return;
  style_ = v;
  Changed();
}
void TBrush::Assign(TPersistent* source) {
  // Copies both values and fires Changed even when nothing differs.
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    color_ = b->color_;
    style_ = b->style_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// ---- Canvas --------------------------------------------------------------------------

ORV_DESCRIBE(TCanvas) {
  c.Prop("Brush", &TCanvas::Brush, &TCanvas::SetBrush);
  c.Prop("Font", &TCanvas::Font, &TCanvas::SetFont);
  c.Prop("Pen", &TCanvas::Pen, &TCanvas::SetPen);
}

// The canvas owns its own font, pen and brush, each with default values.
TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()),
      pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()) {}
TCanvas::~TCanvas() = default;

void TCanvas::SetPainter(QPainter* painter) {
  // Widths are dropped only when a different non-null painter arrives; setting nullptr between
  // paints keeps them, so measuring outside a paint reuses them.
  if (painter != nullptr && painter != painter_) measuredWidths_.clear();
  painter_ = painter;
}

int TCanvas::TextWidth(const QString& text) {
  // A grid measures a cell's text to fit it and again to align it, and the cells of a page
  // repeat texts (a state, a date, the head of a cut name): each text is measured once a
  // paint in each font. The font's QFont is remade only when the font changes.
  const QFont& font = font_->ToQFont();
  // isCopyOf is a cheap identity test; only when it fails are the fonts compared by value, and a
  // different font clears the widths, so widths of two fonts never mix.
  if (!measuredFont_.isCopyOf(font)) {
    if (!(measuredFont_ == font)) measuredWidths_.clear();
    measuredFont_ = font;
  }
  // Measuring outside paints (column widths, layouts) goes on for long: the widths kept
  // stay few.
  constexpr qsizetype kMaxWidthsKept = 4096;
  auto it = measuredWidths_.constFind(text);
  if (it != measuredWidths_.constEnd()) return it.value();
  // At the cap the whole cache is cleared rather than pruned: the 4097th distinct text starts a
  // fresh set.
  if (measuredWidths_.size() >= kMaxWidthsKept) measuredWidths_.clear();
  const int width = QFontMetrics(font).horizontalAdvance(text);
  measuredWidths_.insert(text, width);
  return width;
}
// The text is ignored: every text gets the font's line height.
int TCanvas::TextHeight(const QString& text) {
  (void)text;
  return QFontMetrics(font_->ToQFont()).height();
}

void TCanvas::ApplyPen() {
  if (painter_ == nullptr) return;
  // A clear style or the pmNop mode draws no outline. Other modes are not applied and draw like
  // pmCopy; unlisted styles, psSolid among them, keep QPen's solid line.
  if (pen_->Style() == psClear || pen_->Mode() == pmNop) {
    painter_->setPen(Qt::NoPen);
    return;
  }
  QPen p(ToQColor(pen_->Color()));
  p.setWidth(pen_->Width());
  switch (pen_->Style()) {
    case psDash: p.setStyle(Qt::DashLine); break;
    case psDot: p.setStyle(Qt::DotLine); break;
    case psDashDot: p.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  painter_->setPen(p);
}

// Any style but bsClear fills with the solid brush color.
void TCanvas::ApplyBrush() {
  if (painter_ == nullptr) return;
  if (brush_->Style() == bsClear)
    painter_->setBrush(Qt::NoBrush);
  else
    painter_->setBrush(ToQColor(brush_->Color()));
}

// With a non-clear brush the text's box, advance width by line height, is filled first. Text is
// drawn at y plus ascent, so y is the top of the line. The painter's pen is left in the font
// color, and the pen position moves to the end of the text.
void TCanvas::TextOut(int x, int y, const QString& text) {
  if (painter_ == nullptr) return;
  const QFont f = font_->ToQFont();
  const QFontMetrics fm(f);
  if (brush_->Style() != bsClear) {
    painter_->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()),
                       ToQColor(brush_->Color()));
  }
  painter_->setFont(f);
  painter_->setPen(ToQColor(font_->Color()));
  painter_->drawText(x, y + fm.ascent(), text);
  penPos_ = TPoint{x + fm.horizontalAdvance(text), y};
}

// The whole rect is filled, but the text is clipped to it; x and y place the text on their own,
// apart from the rect.
void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text) {
  if (painter_ == nullptr) return;
  if (brush_->Style() != bsClear) painter_->fillRect(rect.ToQRect(), ToQColor(brush_->Color()));
  // A grid writes every cell through here: without a clip of the painter's own to keep, the
  // cell's clip is simply switched off again, which costs less than saving the painter's
  // whole state. The canvas's other calls set the pen and font they draw with.
  const bool clipped = painter_->hasClipping();
  if (clipped) painter_->save();
  painter_->setClipRect(rect.ToQRect(), Qt::IntersectClip);
  const QFont& f = font_->ToQFont();
  painter_->setFont(f);
  painter_->setPen(ToQColor(font_->Color()));
  painter_->drawText(x, y + QFontMetrics(f).ascent(), text);
  // Restores only what was saved, so an outer clip survives the call.
  if (clipped)
    painter_->restore();
  else
    painter_->setClipping(false);
}

void TCanvas::FillRect(const TRect& rect) {
  // A clear brush fills nothing.
  if (painter_ == nullptr || brush_->Style() == bsClear) return;
  painter_->fillRect(rect.ToQRect(), ToQColor(brush_->Color()));
}

// The outline takes the brush color, not the pen's, one pixel wide, with painter state saved
// around it. The -1 leaves Right and Bottom outside the frame: a rect from 0 to 10 outlines pixels
// 0 through 9.
void TCanvas::FrameRect(const TRect& rect) {
  if (painter_ == nullptr) return;
  painter_->save();
  painter_->setPen(ToQColor(brush_->Color()));
  painter_->setBrush(Qt::NoBrush);
  painter_->drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
  painter_->restore();
}

// Pen outline and brush fill come from the canvas's objects; as in FrameRect, Right and Bottom lie
// outside.
void TCanvas::Rectangle(const TRect& rect) {
  if (painter_ == nullptr) return;
  ApplyPen();
  ApplyBrush();
  painter_->drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = TPoint{x, y}; }

void TCanvas::LineTo(int x, int y) {
  if (painter_ != nullptr) {
    // A solid line one pixel wide along an axis covers the rectangle between its ends, both
    // drawn: filling that skips the stroker, which was most of a grid's cost of lines.
    if ((x == penPos_.X || y == penPos_.Y) && pen_->Style() == psSolid && pen_->Width() <= 1 &&
        pen_->Mode() == pmCopy && painter_->worldTransform().type() == QTransform::TxNone &&
        !painter_->testRenderHint(QPainter::Antialiasing)) {
      // Both ends are included: from (5,10) to (20,10) the fill covers 16 by 1 pixels. Any
      // transform, antialiasing, wider pen or other mode takes the stroked path below.
      painter_->fillRect(QRect(QPoint(std::min(x, penPos_.X), std::min(y, penPos_.Y)),
                               QPoint(std::max(x, penPos_.X), std::max(y, penPos_.Y))),
                         ToQColor(pen_->Color()));
    } else {
      ApplyPen();
      painter_->drawLine(penPos_.X, penPos_.Y, x, y);
    }
  }
  // The pen position moves even with no painter set.
  penPos_ = TPoint{x, y};
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (painter_ == nullptr) return;
  ApplyPen();
  ApplyBrush();
  QPolygon poly;
  for (const TPoint& p : points) poly << QPoint(p.X, p.Y);
  // The polygon is closed and filled with Qt's default odd-even rule.
  painter_->drawPolygon(poly);
}

void TCanvas::Ellipse(const TRect& rect) {
  if (painter_ == nullptr) return;
  ApplyPen();
  ApplyBrush();
  // The bounds shrink by one so that, as in Rectangle, Right and Bottom lie outside.
  painter_->drawEllipse(rect.ToQRect().adjusted(0, 0, -1, -1));
}

// Draws a fixed black dotted frame with painter state saved around it; drawing the same rect twice
// leaves it drawn.
void TCanvas::DrawFocusRect(const TRect& rect) {
  if (painter_ == nullptr) return;
  painter_->save();
  QPen p(Qt::black);
  p.setStyle(Qt::DotLine);
  painter_->setPen(p);
  painter_->setBrush(Qt::NoBrush);
  painter_->drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
  painter_->restore();
}

// Paints at the graphic's own size with its top-left at x, y; no painter, a null graphic or an
// empty one draws nothing.
void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (painter_ == nullptr || graphic == nullptr || graphic->Empty()) return;
  graphic->Paint(*painter_, QRect(x, y, graphic->Width(), graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (painter_ == nullptr || graphic == nullptr || graphic->Empty()) return;
  graphic->Paint(*painter_, rect.ToQRect());
}

void TCanvas::ExcludeClipRect(const TRect& rect) {
  if (painter_ == nullptr) return;
  // Without a clip the viewport is the start, so the result is the whole view minus rect; the cut
  // lasts until the clip is set again.
  QRegion region = painter_->hasClipping() ? painter_->clipRegion() : QRegion(painter_->viewport());
  painter_->setClipRegion(region.subtracted(QRegion(rect.ToQRect())));
}

// Reads only when the painter draws on a QImage; any other device, or a point outside the image,
// gives clNone. Alpha is dropped.
TColor TCanvas::Pixel(int x, int y) {
  if (painter_ == nullptr) return clNone;
  auto* image = dynamic_cast<QImage*>(painter_->device());
  if (image == nullptr || !image->valid(x, y)) return clNone;
  return FromQColor(image->pixelColor(x, y));
}

// Left, Top, Right and Bottom joined by commas: 0,0,10,5.
QString RectText(const TRect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

namespace {
// A dollar sign and eight uppercase hex digits, zero padded: 255 gives $000000FF.
QString ColorText(TColor c) {
  return QStringLiteral("$%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}
}  // namespace

ORV_DESCRIBE(TRecordingCanvas) {}

// Nothing is drawn, yet the pen advances by TextWidth, measured with the real font metrics.
void TRecordingCanvas::TextOut(int x, int y, const QString& text) {
  Calls << QStringLiteral("TextOut %1,%2 '%3' font=%4")
               .arg(x)
               .arg(y)
               .arg(text, ColorText(Font()->Color()));
  SetPenPos(TPoint{x + TextWidth(text), y});
}
void TRecordingCanvas::TextRect(const TRect& rect, int x, int y, const QString& text) {
  Calls << QStringLiteral("TextRect %1 %2,%3 '%4'").arg(RectText(rect)).arg(x).arg(y).arg(text);
}
// The brush color is recorded even when the brush is clear.
void TRecordingCanvas::FillRect(const TRect& rect) {
  Calls << QStringLiteral("FillRect %1 brush=%2").arg(RectText(rect), ColorText(Brush()->Color()));
}
void TRecordingCanvas::FrameRect(const TRect& rect) {
  Calls << QStringLiteral("FrameRect %1").arg(RectText(rect));
}
void TRecordingCanvas::Rectangle(const TRect& rect) {
  Calls << QStringLiteral("Rectangle %1").arg(RectText(rect));
}
void TRecordingCanvas::MoveTo(int x, int y) {
  Calls << QStringLiteral("MoveTo %1,%2").arg(x).arg(y);
  SetPenPos(TPoint{x, y});
}
// Records the target and moves the pen, like MoveTo.
void TRecordingCanvas::LineTo(int x, int y) {
  Calls << QStringLiteral("LineTo %1,%2").arg(x).arg(y);
  SetPenPos(TPoint{x, y});
}
// Points are written as x,y pairs separated by spaces.
void TRecordingCanvas::Polygon(const std::vector<TPoint>& points) {
  QStringList p;
  for (const TPoint& pt : points) p << QStringLiteral("%1,%2").arg(pt.X).arg(pt.Y);
  Calls << QStringLiteral("Polygon ") + p.join(QLatin1Char(' '));
}
void TRecordingCanvas::Ellipse(const TRect& rect) {
  Calls << QStringLiteral("Ellipse %1").arg(RectText(rect));
}
void TRecordingCanvas::DrawFocusRect(const TRect& rect) {
  Calls << QStringLiteral("DrawFocusRect %1").arg(RectText(rect));
}
void TRecordingCanvas::Draw(int x, int y, TGraphic* graphic) {
  // A null graphic is recorded as 0x0.
  Calls << QStringLiteral("Draw %1,%2 %3x%4")
               .arg(x)
               .arg(y)
               .arg(graphic ? graphic->Width() : 0)
               .arg(graphic ? graphic->Height() : 0);
}
void TRecordingCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  (void)graphic;
  Calls << QStringLiteral("StretchDraw %1").arg(RectText(rect));
}
void TRecordingCanvas::ExcludeClipRect(const TRect& rect) {
  Calls << QStringLiteral("ExcludeClipRect %1").arg(RectText(rect));
}

// ---- Pictures --------------------------------------------------------------------------

ORV_DESCRIBE(TGraphic) {}

// Width and Height are not stored because the Data stream carries the image; Transparent is bound
// to its field directly.
ORV_DESCRIBE(TBitmap) {
  c.Prop("Height", &TBitmap::Height, &TBitmap::SetHeight).Stored(false);
  c.Prop("Width", &TBitmap::Width, &TBitmap::SetWidth).Stored(false);
  c.Prop("Transparent", &TBitmap::transparent_).Default(0);
}

TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}
// The painter must end before the image it paints on goes away.
TBitmap::~TBitmap() { EndPaint(); }

void TBitmap::EndPaint() {
  // The canvas is detached, so its calls draw nothing until Canvas is called again and opens a new
  // painter.
  if (canvas_) canvas_->SetPainter(nullptr);
  painter_.reset();
}

int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }
void TBitmap::SetWidth(int w) { SetSize(w, Height()); }
void TBitmap::SetHeight(int h) { SetSize(Width(), h); }
// The old pixels stay at the top left on white; negative sizes become 0. Raw bytes are dropped, so
// the bitmap saves as PNG from then on.
void TBitmap::SetSize(int w, int h) {
  if (w == Width() && h == Height()) return;
  EndPaint();
  QImage resized(std::max(0, w), std::max(0, h), QImage::Format_ARGB32);
  resized.fill(Qt::white);
  if (!image_->isNull()) {
    QPainter p(&resized);
    p.drawImage(0, 0, *image_);
  }
  *image_ = resized;
  raw_.clear();
}
// Undecoded bytes count as content, so a bitmap whose data failed to decode still stores them.
bool TBitmap::Empty() const { return image_->isNull() && raw_.isEmpty(); }

void TBitmap::Paint(QPainter& painter, const QRect& target) const {
  if (image_->isNull()) return;
  // The key is transparentColor_, or the bottom-left pixel when it is clNone; each pixel whose RGB
  // matches, alpha ignored, becomes fully transparent, in a copy made on each paint. A bitmap
  // holding only raw bytes paints nothing.
  if (transparent_) {
    const TColor key = transparentColor_ != clNone
                           ? transparentColor_
                           : FromQColor(image_->pixelColor(0, image_->height() - 1));
    QImage masked = image_->convertToFormat(QImage::Format_ARGB32);
    const QRgb k = ToQColor(key).rgb() & 0xFFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
      for (int x = 0; x < masked.width(); ++x) {
        if ((line[x] & 0xFFFFFF) == k) line[x] = 0;
      }
    }
    painter.drawImage(target, masked);
    return;
  }
  painter.drawImage(target, *image_);
}

// The canvas is made once; a painter is opened on the first call with a non-null image and kept
// until EndPaint. After SetSize or a load the canvas has no painter, so callers must call Canvas
// again to draw on the new image.
TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  if (!painter_ && !image_->isNull()) {
    painter_ = std::make_unique<QPainter>(image_.get());
    canvas_->SetPainter(painter_.get());
  }
  return canvas_.get();
}

// Decodable data replace the image as ARGB32 and clear the raw bytes. Other data clear the image
// and are kept unchanged for SaveToData, and the result is false; empty data leave the bitmap
// Empty.
bool TBitmap::LoadFromData(const QByteArray& data) {
  EndPaint();
  QImage img;
  if (img.loadFromData(data)) {
    *image_ = img.convertToFormat(QImage::Format_ARGB32);
    raw_.clear();
    return true;
  }
  *image_ = QImage();
  raw_ = data;
  return false;
}

// A file that cannot be opened raises EFOpenError; one that opens but does not decode returns
// false without raising.
bool TBitmap::LoadFromFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(path));
  return LoadFromData(f.readAll());
}

const QImage& TBitmap::Image() const { return *image_; }
// Converted to ARGB32 like loaded images; the canvas's painter ends first.
void TBitmap::SetImage(const QImage& image) {
  EndPaint();
  *image_ = image.convertToFormat(QImage::Format_ARGB32);
  raw_.clear();
}

// Raw bytes go back exactly as they were loaded; otherwise the image is written as PNG, and a null
// image gives an empty array.
QByteArray TBitmap::SaveToData() const {
  if (!raw_.isEmpty()) return raw_;
  QByteArray out;
  if (image_->isNull()) return out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image_->save(&buffer, "PNG");
  return out;
}

// nullptr clears image and raw bytes but keeps the transparency settings; a bitmap source copies
// image, raw bytes and transparency.
void TBitmap::Assign(TPersistent* source) {
  if (source == nullptr) {
    EndPaint();
    *image_ = QImage();
    raw_.clear();
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    EndPaint();
    *image_ = *b->image_;
    raw_ = b->raw_;
    transparent_ = b->transparent_;
    transparentColor_ = b->transparentColor_;
    return;
  }
  TPersistent::Assign(source);
}

// Data is written only when the bitmap is not Empty; reading goes through LoadFromData, whose
// false result is dropped, so an undecodable stream stays as raw bytes.
void TBitmap::DefineProperties(TFiler* filer) {
  filer->DefineBinaryProperty(
      QStringLiteral("Data"), [this](const QByteArray& data) { LoadFromData(data); },
      [this]() { return SaveToData(); }, !Empty());
}

// Measured afresh on each call, with no cache like TCanvas::TextWidth's.
int FontLineHeight(const TFont& font) { return QFontMetrics(font.ToQFont()).height(); }
int FontTextWidth(const TFont& font, const QString& text) {
  return QFontMetrics(font.ToQFont()).horizontalAdvance(text);
}
