inherited CustomBrowForm: TCustomBrowForm
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object BrowFormPanel: TPanel
    Left = 0
    Top = 0
    Width = 420
    Height = 232
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    Visible = False
    object PageControl: TPageControl
      Left = 0
      Top = 0
      Width = 420
      Height = 212
      Align = alClient
      CloseButtons = True
      TabOrder = 0
      OnCloseTabClicked = PageControlCloseTabClicked
    end
    object StatusBar: TStatusBar
      Left = 0
      Top = 212
      Width = 420
      Height = 20
      Panels = <
        item
          Width = 70
        end
        item
          Width = 60
        end
        item
          Width = 50
        end>
      OnMouseDown = StatusBarMouseDown
    end
  end
  object ClockTimer: TTimer
    Interval = 1000
    OnTimer = ClockTimerTimer
  end
  inherited ActionList: TActionList
    object NewWinAction: TAction
      Category = 'Окно'
      Caption = 'Новое'
      Hint = 'Открыть новое окно'
      OnExecute = NewWinActionExecute
    end
    object NextWinAction: TAction
      Category = 'Окно'
      Caption = 'Следующее'
      OnExecute = NextWinActionExecute
    end
    object PrevWinAction: TAction
      Category = 'Окно'
      Caption = 'Предыдущее'
      OnExecute = PrevWinActionExecute
    end
    object CloseAllAction: TAction
      Category = 'Окно'
      Caption = 'Закрыть все'
      OnExecute = CloseAllActionExecute
    end
    object ExitAction: TAction
      Category = 'Окно'
      Caption = 'Выйти'
      OnExecute = ExitActionExecute
    end
    object WizBackAction: TAction
      Category = 'Сценарии'
      Caption = 'Назад'
      OnExecute = WizBackMIClick
    end
    object WizNextAction: TAction
      Category = 'Сценарии'
      Caption = 'Далее'
      OnExecute = WizNextMIClick
    end
    object WizCancelAction: TAction
      Category = 'Сценарии'
      Caption = 'Отмена'
      OnExecute = WizCancelMIClick
    end
  end
  object StartToolMenu: TPopupMenu
  end
  object WinToolMenu: TPopupMenu
    object NewWinMI: TMenuItem
      Action = NewWinAction
    end
    object CloseAllMI: TMenuItem
      Action = CloseAllAction
    end
    object NextWinMI: TMenuItem
      Action = NextWinAction
    end
    object PrevWinMI: TMenuItem
      Action = PrevWinAction
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object CalcMI: TMenuItem
      Action = MainDM.CalcAction
      Caption = 'Калькулятор'
    end
    object CalendarMI: TMenuItem
      Action = MainDM.CalendarAction
      Caption = 'Календарь'
    end
    object AccessMI: TMenuItem
      Action = MainDM.AccessFormAction
      Caption = 'Доступ'
    end
    object DesignMI: TMenuItem
      Action = MainDM.DesignAction
      Caption = 'Дизайнер'
    end
    object JScriptMI: TMenuItem
      Action = MainDM.JScriptAction
      Caption = 'JScript'
    end
    object OpMI: TMenuItem
      Action = MainDM.OpAction
      Caption = 'Параметры'
    end
    object N3: TMenuItem
      Caption = '-'
    end
    object SizeMenuItem: TMenuItem
      Caption = 'Размер ...'
      OnClick = SizeMenuItemClick
      object Size1MI: TMenuItem
        Caption = '640x480 (4:3)'
        OnClick = SizeMenuItemClick
      end
      object Size2MI: TMenuItem
        Caption = '800x600 (4:3)'
        OnClick = SizeMenuItemClick
      end
      object Size3MI: TMenuItem
        Caption = '1024x768 (4:3)'
        OnClick = SizeMenuItemClick
      end
      object Size4MI: TMenuItem
        Caption = '1024x576 (16:9)'
        OnClick = SizeMenuItemClick
      end
      object Size5MI: TMenuItem
        Caption = '1136x640 (16:9)'
        OnClick = SizeMenuItemClick
      end
      object Size6MI: TMenuItem
        Caption = '1280x720 (16:9)'
        OnClick = SizeMenuItemClick
      end
    end
    object N2: TMenuItem
      Caption = '-'
    end
  end
end
