/*
 * Edits or returns a day through a month calendar. FormShow picks the starting day, and OkBtnClick
 * either writes the chosen day to the session row or only returns it. Opened without arguments,
 * the form starts from the session's SPDATE, or today when that is null, and stores the choice on
 * OK. Opened with arguments, it starts from the arguments and leaves the session alone. In both
 * cases the form, the sender and the day are passed back as pending arguments.
 */
#include "calendar_form.h"

#include "core/routines.h"
#include "db/dataset_routines.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/toolbar.h"
#include "script/application.h"
#include "script/function_components.h"

#include <cmath>

ORV_DESCRIBE(TCalendarForm) {
  c.Field("MonthCalendar", &TCalendarForm::MonthCalendar);
  c.Field("OkBtn", &TCalendarForm::OkBtn);
  c.Field("CancelBtn", &TCalendarForm::CancelBtn);
  c.Method("FormShow", &TCalendarForm::FormShow);
  c.Method("OkBtnClick", &TCalendarForm::OkBtnClick);
  c.Method("MonthCalendarDblClick", &TCalendarForm::MonthCalendarDblClick);
}

TCalendarForm::TCalendarForm(TComponent* owner) : TUtilForm(owner) {
  sessQ_ = orvdbutils::CreateListDataSet(this, QStringLiteral("SessQ"),
                                         QString::fromUtf8("сеанс"), QString(), QString(),
                                         nullptr);
}

bool TCalendarForm::opensWithArguments() const { return Args() != nullptr && Args()->Count() > 0; }

double TCalendarForm::ChosenDate() const {
  return MonthCalendar != nullptr ? std::trunc(MonthCalendar->Date()) : std::trunc(::Date());
}

void TCalendarForm::FormShow(TObject* sender) {
  TUtilForm::FormShow(sender);
  double day = std::trunc(::Date());
  // Reopening rereads the session row on each show; a missing or null SPDATE keeps today.
  if (sessQ_ != nullptr && !opensWithArguments()) {
    sessQ_->Close();
    sessQ_->Open();
    TField* f = sessQ_->FindField(QStringLiteral("SPDATE"));
    if (f != nullptr && !f->IsNull()) day = std::trunc(f->AsDateTime());
  }
  // Top an integer: the value below it is the date to start on.
  if (opensWithArguments() && Args()->Count() >= 2 &&
      dynamic_cast<tyrInteger*>(Args()->Top()->Resolve()) != nullptr) {
    TYR* below = Args()->GetItem(Args()->Count() - 2)->Resolve();
    double wanted = 0;
    if (auto* v = dynamic_cast<tyrVariant*>(below)) wanted = v->Value.ToDateTime();
    else if (auto* d = dynamic_cast<tyrDateTime*>(below)) wanted = d->Value;
    else if (auto* f = dynamic_cast<tyrFloat*>(below)) wanted = f->Value;
    // A variant, date-time or float below the top is read; any other type leaves 0, and any value
    // below 1 falls back to today.
    day = wanted < 1 ? std::trunc(::Date()) : std::trunc(wanted);
  }
  if (MonthCalendar != nullptr) MonthCalendar->SetDate(day);
}

void TCalendarForm::OkBtnClick(TObject* sender) {
  // Taken before the base handler runs, so the branch below follows how the form was opened.
  const bool withArguments = opensWithArguments();
  TUtilForm::OkBtnClick(sender);
  const double chosen = ChosenDate();
  if (!withArguments && sessQ_ != nullptr) {
    if (!sessQ_->Active()) sessQ_->Open();
    sessQ_->Edit();
    TField* f = sessQ_->FieldByName(QStringLiteral("SPDATE"));
    // Choosing today clears SPDATE and sets the default date to 0, so the next show starts on
    // whatever today is then; any other day is stored and becomes the default date.
    if (chosen != std::trunc(::Date())) {
      orvlib::SetOrvDefaultDate(chosen);
      f->SetAsDateTime(chosen);
    } else {
      orvlib::SetOrvDefaultDate(0);
      f->Clear();
    }
    sessQ_->Post();
  }
  orvlib99::PendingArgs() =
      new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(this)),
                                TVarRec(static_cast<const TObject*>(sender)), TVarRec(chosen)});
}
