inherited CompAccessDM: TCompAccessDM
  inherited ActionList: TActionList
    object OperDA: TAction
      Caption = 'OperDA'
      Enabled = False
      OnExecute = OperDAExecute
    end
    object OperEA: TAction
      Caption = 'OperEA'
      OnExecute = OperEAExecute
    end
    object OperIA: TAction
      Caption = 'OperIA'
      Enabled = False
      OnExecute = OperIAExecute
    end
  end
  object UserDS: TOrvDataSource
  end
  object OperDS: TOrvDataSource
    DeleteAction = OperDA
    EditAction = OperEA
    InsertAction = OperIA
  end
  object OneOperDS: TOrvDataSource
  end
end
