inherited MCardDM: TMCardDM
  object StateDatesDS: TOrvDataSource
    DeleteAction = EventDA
    EditAction = EventEA
    InsertAction = EventIA
  end
end
