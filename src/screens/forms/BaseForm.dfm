inherited BaseForm: TBaseForm
  Caption = 'BaseForm'
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  inherited ActionList: TActionList
    object SearchAction: TAction
      Category = 'Поиск'
      Caption = 'Найти'
    end
    object CopyRecAction: TAction
      Category = 'Операции'
      Caption = 'Копировать запись'
    end
    object SelectAction: TAction
      Category = 'Операции'
      Caption = 'Выбрать'
    end
    object BuildExcelAction: TAction
      Category = 'Печать'
      Caption = 'В таблицу'
      OnExecute = BuildExcelActionExecute
    end
  end
end
