// The ExtCtrls group: creation of shapes, paint boxes, images, bevels, timers, panels,
// notebook pages and radio groups, the drawing canvases, and the shape, bevel and border
// constants. Every member entry checks its Self against its class (creation entries accept
// nil).
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/notebook.h"
#include "script/lib/bind_kit.h"
#include "script/lib/bindings.h"

using namespace bindkit;

namespace {


// The same shape as the DBCtrls creation rows: one owner argument, with the class chosen by
// CreationClass.
#define CREATE_ROW(Name, Class) \
  { TRow::Func, Name, ORV_BIND(r = Create<Class>(s, a)), "0" }

// The property rows are read-only canvases, and TIMAGE.CANVAS reaches the canvas through the
// picture. TSHAPE.STYLECHANGED passes its argument object on with no class check.
const TRow kRows[] = {
    CREATE_ROW("TSHAPE.CREATE", TShape),
    {TRow::Proc, "TSHAPE.STYLECHANGED", ORV_BIND(Self<TShape>(s)->StyleChanged(ArgObj(a, 0))), "0"},
    CREATE_ROW("TPAINTBOX.CREATE", TPaintBox),
    {TRow::Prop, "TPAINTBOX.CANVAS", ORV_BIND(r = Obj(Self<TPaintBox>(s)->Canvas()))},
    CREATE_ROW("TIMAGE.CREATE", TImage),
    {TRow::Prop, "TIMAGE.CANVAS", ORV_BIND(r = Obj(Self<TImage>(s)->Picture()->Canvas()))},
    CREATE_ROW("TBEVEL.CREATE", TBevel),
    CREATE_ROW("TTIMER.CREATE", TTimer),
    CREATE_ROW("TCUSTOMPANEL.CREATE", TCustomPanel),
    CREATE_ROW("TPAGE.CREATE", TPage),
    CREATE_ROW("TNOTEBOOK.CREATE", TNotebook),
    CREATE_ROW("TCUSTOMRADIOGROUP.CREATE", TCustomRadioGroup),
};

// Several names share a value (bsBox, bsLowered and bsNone are all 0). The Forms group also
// registers bsNone and bsSingle with the same values 0 and 1, so the values agree whichever group
// registers first.
const TConstRow kConsts[] = {
    {"stEllipse", qint64(4)},     {"stRectangle", qint64(0)}, {"stRoundRect", qint64(2)},
    {"stRoundSquare", qint64(3)}, {"stSquare", qint64(1)},    {"stCircle", qint64(5)},
    {"bsBox", qint64(0)},         {"bsFrame", qint64(1)},     {"bsTopLine", qint64(2)},
    {"bsBottomLine", qint64(3)},  {"bsLeftLine", qint64(4)},  {"bsRightLine", qint64(5)},
    {"bsLowered", qint64(0)},     {"bsRaised", qint64(1)},    {"bvNone", qint64(0)},
    {"bvLowered", qint64(1)},     {"bvRaised", qint64(2)},    {"bsNone", qint64(0)},
    {"bsSingle", qint64(1)},
};

}  // namespace

namespace orvbindings {

void RegisterExtCtrlsBindings() {
  // Many of these classes have no row here, among them TPanel, TPageControl, TSplitter and
  // TRadioGroup; they are registered as classes only.
  orvcls::RegisterClasses(
      {TBevel::StaticClass(), TPanel::StaticClass(), TPageControl::StaticClass(),
       TTabSheet::StaticClass(), TTabControl::StaticClass(), TSplitter::StaticClass(),
       TProgressBar::StaticClass(), TShape::StaticClass(), TPaintBox::StaticClass(),
       TImage::StaticClass(), TTimer::StaticClass(), TCustomPanel::StaticClass(),
       TPage::StaticClass(), TNotebook::StaticClass(), TCustomRadioGroup::StaticClass(),
       TRadioGroup::StaticClass()});
  // After RegisterClasses, so FindCls finds each class named by a row.
  RegisterOverPublished(kRows);
  Register(kConsts);
}

}  // namespace orvbindings
