object MainDM: TMainDM
  OldCreateOrder = False
  Height = 200
  Width = 300
  object ActionList: TActionList
    object DesignAction: TAction
      Category = 'Окно'
      Caption = 'Дизайнер'
      OnExecute = DesignActionExecute
    end
    object RefreshSetupAction: TAction
      Category = 'Операции'
      Caption = 'Обновить настройки'
      OnExecute = RefreshSetupActionExecute
    end
    object CommitAction: TAction
      Category = 'Операции'
      Caption = 'Сохранить'
      Hint = 'Сохранить изменения'
      Enabled = False
      Visible = False
      OnExecute = CommitActionExecute
    end
    object RollbackAction: TAction
      Category = 'Операции'
      Caption = 'Отменить'
      Hint = 'Отменить сделанные изменения'
      Enabled = False
      OnExecute = RollbackActionExecute
    end
    object VerCtrlAction: TAction
      Category = 'Операции'
      Caption = 'Версии'
      Hint = 'Включение/выключение контроля версий'
      OnExecute = VerCtrlActionExecute
    end
    object SaveTranBeforePrint: TAction
      Category = 'Операции'
      Caption = 'Сохранять перед печатью'
    end
    object AccessFormAction: TAction
      Category = 'Окно'
      Caption = 'Доступ'
      OnExecute = AccessFormActionExecute
    end
    object AboutAction: TAction
      Category = 'Справка'
      Caption = 'О программе...'
      OnExecute = AboutActionExecute
    end
    object HelpAction: TAction
      Category = 'Справка'
      Caption = 'Справка'
      OnExecute = HelpActionExecute
    end
    object CalcAction: TAction
      Category = 'Окно'
      Caption = 'Калькулятор'
      OnExecute = CalcActionExecute
    end
    object CalendarAction: TAction
      Category = 'Окно'
      Caption = 'Календарь'
      OnExecute = CalendarActionExecute
    end
    object OpAction: TAction
      Category = 'Окно'
      Caption = 'Параметры'
      OnExecute = OpActionExecute
    end
    object JScriptAction: TAction
      Category = 'Окно'
      Caption = 'JScript'
      OnExecute = JScriptActionExecute
    end
  end
end
