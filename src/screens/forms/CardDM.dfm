inherited CardDM: TCardDM
  inherited ActionList: TActionList
    object StateDA: TAction
      Caption = 'StateDA'
      Enabled = False
      OnExecute = NoAction
    end
    object StateEA: TAction
      Caption = 'StateEA'
      Enabled = False
      OnExecute = NoAction
      OnUpdate = StateEAUpdate
    end
    object StateIA: TAction
      Caption = 'StateIA'
      OnExecute = NoAction
    end
    object EventDA: TAction
      Caption = 'EventDA'
      Enabled = False
      OnExecute = NoAction
    end
    object EventEA: TAction
      Caption = 'EventEA'
      OnExecute = NoAction
    end
    object EventIA: TAction
      Caption = 'EventIA'
      Enabled = False
      OnExecute = NoAction
    end
    object NextEventDA: TAction
      Caption = 'NextEventDA'
      OnExecute = NoAction
    end
    object NextEventEA: TAction
      Caption = 'NextEventEA'
      OnExecute = NoAction
    end
    object NextEventIA: TAction
      Caption = 'NextEventIA'
      Enabled = False
      OnExecute = NoAction
    end
  end
  object StateDS: TOrvDataSource
    DeleteAction = StateDA
    EditAction = StateEA
    InsertAction = StateIA
  end
  object EventDS: TOrvDataSource
    DeleteAction = EventDA
    EditAction = EventEA
    InsertAction = EventIA
  end
  object NextEventsDS: TOrvDataSource
    DeleteAction = NextEventDA
    EditAction = NextEventEA
    InsertAction = NextEventIA
  end
  object ChildDS: TOrvDataSource
    DeleteAction = EventDA
    EditAction = EventEA
    InsertAction = EventIA
  end
end
