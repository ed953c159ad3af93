inherited ParamFrame: TParamFrame
  inherited GroupBox: TOrvFilterGroupBox
    Caption = 'Параметры'
  end
  inherited ActionList: TActionList
    object ViewParamAction: TAction
      Category = '*\Вид'
      Caption = 'Параметры'
      Hint = 'Параметры по умолчанию'
      ImageIndex = 349
      OnExecute = ViewParamActionExecute
    end
    object ParamDA: TAction
      Caption = 'ParamDA'
      OnExecute = ParamActionExecute
    end
    object ParamEA: TAction
      Caption = 'ParamEA'
      OnExecute = ParamActionExecute
    end
    object ParamIA: TAction
      Caption = 'ParamIA'
      Enabled = False
      OnExecute = ParamActionExecute
    end
  end
  object ParamDS: TOrvDataSource
    DeleteAction = ParamDA
    EditAction = ParamEA
    InsertAction = ParamIA
  end
end
