inherited ToolFrame: TToolFrame
  object ToolFormPanel: TPanel
    Left = 0
    Top = 0
    Width = 320
    Height = 22
    Align = alTop
    BevelOuter = bvNone
    Caption = ' '
    TabOrder = 0
    object ToolBarPanel: TPanel
      Left = 0
      Top = 0
      Width = 320
      Height = 22
      Align = alTop
      BevelOuter = bvNone
      TabOrder = 0
      object ToolBarSecPanel: TPanel
        Left = 0
        Top = 0
        Width = 160
        Height = 22
        Align = alLeft
        AutoSize = True
        BevelOuter = bvNone
        TabOrder = 0
        object ToolBar: TToolBar
          Left = 0
          Top = 0
          Width = 160
          Height = 22
          AutoSize = True
          List = True
          ShowCaptions = True
          TabOrder = 0
        end
      end
      object RightToolBarSecPanel: TPanel
        Left = 160
        Top = 0
        Width = 160
        Height = 22
        Align = alRight
        AutoSize = True
        BevelOuter = bvNone
        TabOrder = 1
        object RightToolBar: TToolBar
          Left = 0
          Top = 0
          Width = 160
          Height = 22
          AutoSize = True
          List = True
          ShowCaptions = True
          TabOrder = 0
        end
      end
    end
  end
  inherited ActionList: TActionList
    object ToolBarViewAction: TAction
      Category = 'Вид'
      Caption = 'Панель инструментов'
      Checked = True
      Enabled = False
      Hint = 'Скрыть/отобразить панель инструментов'
      OnExecute = ToolBarViewActionExecute
    end
  end
  inherited RootPopupMenu: TPopupMenu
    object ViewMI: TMenuItem
      Caption = 'Вид'
      GroupIndex = 5
      object ToolBarViewMI: TMenuItem
        Action = ToolBarViewAction
      end
    end
  end
end
