inherited SearchSelectForm: TSearchSelectForm
  BorderIcons = [biMaximize]
  BorderStyle = bsSizeable
  Caption = 'Выбор значения'
  ClientHeight = 459
  ClientWidth = 345
  inherited TopPanel: TPanel
    Visible = False
  end
  inherited ButtomPanel: TPanel
    Top = 422
    Width = 345
    Color = 11045945
  end
  inherited ClientPanel: TPanel
    Width = 345
    Height = 422
    object DBGroupBox: TOrvFilterGroupBox
      Left = 0
      Top = 0
      Width = 345
      Height = 422
      Align = alClient
      BorderWidth = 4
      Caption = 'Перечень'
      Color = 11045945
      ParentColor = False
      TabOrder = 0
      object SearchGrid: TStringGrid
        Left = 6
        Top = 19
        Width = 333
        Height = 397
        Align = alClient
        Color = 15138790
        ColCount = 2
        DefaultRowHeight = 16
        FixedColor = 15823902
        Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goColSizing]
        TabOrder = 0
        OnDblClick = SearchGridDblClick
        OnDrawCell = SearchGridDrawCell
        OnKeyPress = SearchGridKeyPress
        OnSelectCell = SearchGridSelectCell
      end
    end
  end
end
