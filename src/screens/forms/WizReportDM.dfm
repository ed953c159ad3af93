inherited WizReportDM: TWizReportDM
  object ObjDS: TOrvDataSource
  end
  object RepDS: TOrvDataSource
  end
end
