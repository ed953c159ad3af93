inherited WizTreeForm: TWizTreeForm
  Caption = 'WizTreeForm'
  PixelsPerInch = 96
  TextHeight = 13
  object DBTreeView: TDBTreeView
    Left = 0
    Top = 0
    Width = 284
    Height = 400
    Align = alLeft
    Color = 12639424
    TabOrder = 2
    OnChange = DBTreeViewChange
  end
  object Splitter: TOrvSplitter
    Left = 284
    Top = 0
    Width = 4
    Height = 400
  end
end
