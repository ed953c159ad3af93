object ActionFrame: TActionFrame
  Left = 0
  Top = 0
  Width = 320
  Height = 240
  Align = alClient
  PopupMenu = RootPopupMenu
  TabOrder = 0
  object ActionList: TActionList
    object ViewAllAction: TAction
      AutoCheck = True
      Caption = 'Все поля'
      Hint = 'Отобразить все поля'
      ImageIndex = 205
      OnExecute = ViewAllActionExecute
      OnUpdate = ViewAllActionUpdate
    end
  end
  object RootPopupMenu: TPopupMenu
    object ViewAllMI: TMenuItem
      Action = ViewAllAction
    end
  end
end
