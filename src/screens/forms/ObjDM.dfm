inherited ObjDM: TObjDM
  inherited ActionList: TActionList
    object ObjDA: TAction
      Caption = 'ObjDA'
      OnExecute = ObjDAExecute
      OnUpdate = ObjDAUpdate
    end
    object ObjEA: TAction
      Caption = 'ObjEA'
      OnExecute = ObjEAExecute
      OnUpdate = ObjEAUpdate
    end
    object ObjIA: TAction
      Caption = 'ObjIA'
      OnExecute = ObjIAExecute
      OnUpdate = ObjIAUpdate
    end
    object ViewClientAction: TAction
      Tag = 1
      AutoCheck = True
      Caption = 'Содержимое'
      Hint = 'Отобразить/скрыть содержимое'
      ImageIndex = 313
      ShortCut = 32857
      Visible = False
      OnExecute = ViewClientActionExecute
    end
  end
  object ObjDS: TOrvDataSource
    DeleteAction = ObjDA
    EditAction = ObjEA
    InsertAction = ObjIA
  end
end
