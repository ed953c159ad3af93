inherited LCardDM: TLCardDM
  object LinkDS: TOrvDataSource
    DeleteAction = EventDA
    EditAction = EventEA
    InsertAction = EventIA
  end
end
