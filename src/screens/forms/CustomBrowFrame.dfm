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
      ShowCaptions = True
      TabOrder = 0
    end
    object RightToolBar: TToolBar
      Left = 320
      Top = 0
      Width = 320
      Height = 26
      Align = alClient
      ShowCaptions = True
      TabOrder = 1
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
      Caption = 'Справка'
    end
    object AboutMI: TMenuItem
      Caption = 'О программе...'
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object ExitMI: TMenuItem
      Caption = 'Выйти'
    end
  end
end
