inherited BrowForm: TBrowForm
  PixelsPerInch = 96
  TextHeight = 13
  inherited ActionList: TActionList
    object CloseAction: TAction
      Category = 'Окно'
      Caption = 'Закрыть'
      OnExecute = CloseActionExecute
    end
    object CutAction: TAction
      Category = 'Правка'
      Caption = 'Вырезать'
      OnExecute = CutActionExecute
    end
    object CopyAction: TAction
      Category = 'Правка'
      Caption = 'Копировать'
      OnExecute = CopyActionExecute
    end
    object PasteAction: TAction
      Category = 'Правка'
      Caption = 'Вставить'
      OnExecute = PasteActionExecute
    end
    object SearchAllAction: TAction
      Category = 'Поиск'
      Caption = 'Искать везде'
      OnExecute = SearchAllActionExecute
    end
    object CopyContAction: TAction
      Category = 'Операции'
      Caption = 'Полная копия'
      Enabled = False
      OnExecute = CopyContActionExecute
    end
    object PrintSetupAction: TAction
      Category = 'Печать'
      Caption = 'Настройка'
      OnExecute = PrintSetupActionExecute
    end
  end
  inherited MainMenu: TMainMenu
    object OperMI: TMenuItem
      Caption = 'Операции'
      object ExchangeMI: TMenuItem
        Caption = 'Обмен'
      end
    end
    object SearchMI: TMenuItem
      Caption = 'Поиск'
      object FindItemMI: TMenuItem
        Caption = 'Найти элемент'
        OnClick = FindItemMIClick
      end
      object FindNextMI: TMenuItem
        Caption = 'Следующий'
        OnClick = FindNextMIClick
      end
      object FindPrevMI: TMenuItem
        Caption = 'Предыдущий'
        OnClick = FindPrevMIClick
      end
    end
    object PrintMI: TMenuItem
      Caption = 'Печать'
    end
    object ScriptsMI: TMenuItem
      Caption = 'Сценарии'
      object WizBackMI: TMenuItem
        Caption = 'Назад'
      end
      object WizNextMI: TMenuItem
        Caption = 'Далее'
      end
    end
    object WinMI: TMenuItem
      Caption = 'Окно'
    end
  end
end
