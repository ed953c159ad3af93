inherited TreeFrame: TTreeFrame
  inherited GroupBox: TOrvFilterGroupBox
    object DBTreeView: TDBTreeView
      Left = 6
      Top = 19
      Width = 308
      Height = 215
      Align = alClient
      Color = clMoneyGreen
      HideSelection = False
      Indent = 19
      ReadOnly = True
      RightClickSelect = True
      TabOrder = 0
      FieldNames = 'NAME;;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;COUNT;ID;PARENTID'
      FieldTextStyle = 'TEXTSTYLE'
      AutoCollapsed = False
      AutoMinimized = True
      OnChange = DBTreeViewChange
      OnCustomDrawItem = DBTreeViewCustomDrawItem
    end
  end
end
