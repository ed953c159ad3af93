inherited JobFrame: TJobFrame
  Width = 480
  Height = 320
  inherited ActionList: TActionList
    object CanceJobAction: TAction
      Category = '*\Операции'
      Caption = 'Отменить изменения в сценарии'
      Hint = 'Отменить изменения в сценарии задания'
      OnExecute = CanceJobActionExecute
    end
    object PostJobAction: TAction
      Category = '*\Операции'
      Caption = 'Сохранить сценарий'
      Hint = 'Сохранить сценарий задания'
      OnExecute = PostJobActionExecute
    end
    object RunOneJobAction: TAction
      Category = '*\Операции'
      Caption = 'Выполнить'
      Hint = 'Выполнить сценарий задания'
      OnExecute = RunOneJobActionExecute
    end
  end
  object GroupBox: TOrvFilterGroupBox
    Left = 0
    Top = 0
    Width = 480
    Height = 240
    Align = alClient
    Caption = 'Сценарий задания'
    TabOrder = 0
    object JobDBMemo: TOrvDBMemo
      Left = 2
      Top = 15
      Width = 476
      Height = 223
      Align = alClient
      DataField = 'TEXT'
      DataSource = JobTextDS
      ScrollBars = ssBoth
      TabOrder = 0
      WordWrap = False
    end
  end
  object ResultBox: TGroupBox
    Left = 0
    Top = 240
    Width = 480
    Height = 80
    Align = alBottom
    Caption = 'Файлы результата'
    TabOrder = 1
    object ResultList: TListBox
      Left = 2
      Top = 15
      Width = 476
      Height = 63
      Align = alClient
      ItemHeight = 13
      TabOrder = 0
    end
  end
  object JobTextDS: TDataSource
  end
end
