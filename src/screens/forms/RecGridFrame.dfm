inherited RecGridFrame: TRecGridFrame
  inherited GroupBox: TOrvFilterGroupBox
    Caption = 'Элемент'
    FilterVisible = False
    RecCountVisible = False
    object DBGrid: TOrvObjGrid
      Left = 6
      Top = 19
      Width = 308
      Height = 215
      Align = alClient
      Color = 15138790
      FirstColWidth = 160
      SecondColWidth = 0
      ConfirmDelete = True
      PopupMenu = GridPopupMenu
      TabOrder = 0
      OnKeyPress = DBGridKeyPress
    end
  end
  object GridPopupMenu: TPopupMenu
    OnPopup = GridPopupMenuPopup
    object GoSetupMI: TMenuItem
      Caption = 'Перейти на '
      OnClick = GoSetupMIClick
    end
    object GoScriptMI: TMenuItem
      Caption = 'Перейти на '
      OnClick = GoScriptMIClick
    end
  end
end
