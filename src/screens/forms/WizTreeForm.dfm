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
    HideSelection = False
    Indent = 19
    ReadOnly = True
    RightClickSelect = True
    TabOrder = 2
    FieldNames = 'NAME;;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;COUNT;ID;PARENTID'
    FieldTextStyle = 'TEXTSTYLE'
    AutoCollapsed = False
    AutoMinimized = True
    OnChange = DBTreeViewChange
  end
  object Splitter: TOrvSplitter
    Left = 284
    Top = 0
    Width = 4
    Height = 400
  end
end
