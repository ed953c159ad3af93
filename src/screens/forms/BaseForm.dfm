inherited BaseForm: TBaseForm
  Caption = 'BaseForm'
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  inherited ActionList: TActionList
    object SearchAction: TAction
      Category = 'Поиск'
      Caption = 'Отбор'
    end
    object CopyRecAction: TAction
      Category = 'Операции'
      Caption = 'Копировать'
      OnExecute = WizCopyRecMIClick
    end
    object SelectAction: TAction
      Category = 'Операции'
      Caption = 'Выбрать'
    end
    object BuildExcelAction: TAction
      Category = 'Печать'
      Caption = 'Выгрузить'
      Hint = 'Выгрузить в Excel'
      OnExecute = BuildExcelActionExecute
    end
  end
  inherited RootPopupMenu: TPopupMenu
    object WizSearchMI: TMenuItem
      Action = SearchAction
    end
    object WizCopyRecMI: TMenuItem
      Action = CopyRecAction
    end
  end
end
