#pragma once
// The calendar: a month calendar with OK and Cancel. Opened from the main window it edits
// the user's session date (list "сеанс", SPDATE; null stands for today); opened with
// arguments (the search form picking a date) it only returns the chosen date.
#include "tool_windows.h"

class TDataSet;
class TMonthCalendar;

class TCalendarForm : public TUtilForm {
  ORV_CLASS(TCalendarForm, TUtilForm)
  explicit TCalendarForm(TComponent* owner);

  void FormShow(TObject* sender);
  void OkBtnClick(TObject* sender) override;
  void MonthCalendarDblClick(TObject*) {}

  TDataSet* SessQ() const { return sessQ_; }
  // The chosen day (no time of day).
  double ChosenDate() const;

  TMonthCalendar* MonthCalendar = nullptr;
  TControl* OkBtn = nullptr;
  TControl* CancelBtn = nullptr;

 private:
  bool opensWithArguments() const;
  TDataSet* sessQ_ = nullptr;
};
