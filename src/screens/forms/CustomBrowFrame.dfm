object CustomBrowFrame: TCustomBrowFrame
  Left = 0
  Top = 0
  Width = 640
  Height = 400
  TabOrder = 0
  object ToolBarPanel: TPanel
    Left = 0
    Top = 0
    Width = 640
    Height = 26
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object ToolBar: TToolBar
      Left = 0
      Top = 0
      Width = 320
      Height = 26
      Align = alLeft
      List = True
      ShowCaptions = True
      TabOrder = 0
      object StartMenuTB: TToolButton
        Left = 0
        Top = 0
        Caption = 'Пуск'
        ImageIndex = 631
        Style = tbsDropDown
      end
    end
    object RightToolBar: TToolBar
      Left = 320
      Top = 0
      Width = 320
      Height = 26
      Align = alRight
      List = True
      ShowCaptions = True
      TabOrder = 1
      object MainMenuTB: TToolButton
        Left = 0
        Top = 0
        Caption = 'Меню'
        DropdownMenu = MainToolMenu
        ImageIndex = 632
        Style = tbsDropDown
      end
      object WinMenuTB: TToolButton
        Left = 80
        Top = 0
        Caption = 'WinTB'
        ImageIndex = 79
        Style = tbsDropDown
      end
    end
  end
  object ContentsPanel: TPanel
    Left = 0
    Top = 26
    Width = 640
    Height = 374
    Align = alClient
    BevelOuter = bvNone
    Color = clWindow
    TabOrder = 1
  end
  object MainToolMenu: TPopupMenu
    object HelpMI: TMenuItem
      Action = MainDM.HelpAction
      Caption = 'Справка'
    end
    object AboutMI: TMenuItem
      Action = MainDM.AboutAction
      Caption = 'О программе...'
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object ExitMI: TMenuItem
      Action = BrowForm.ExitAction
      Caption = 'Выйти'
    end
  end
end
