inherited WizReportForm: TWizReportForm
  Caption = 'WizReportForm'
end
