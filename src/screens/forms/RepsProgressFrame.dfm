object RepsProgressFrame: TRepsProgressFrame
  Left = 0
  Top = 0
  Width = 413
  Height = 79
  TabOrder = 0
  object lbState: TLabel
    Left = 8
    Top = 2
    Width = 310
    Height = 13
    Caption = 'Подготовка к построению отчета'
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lbProcCap: TLabel
    Left = 8
    Top = 22
    Width = 124
    Height = 13
    Caption = 'Выполнено процентов:'
  end
  object lbProc: TLabel
    Left = 136
    Top = 22
    Width = 180
    Height = 13
    AutoSize = False
    Caption = '0%'
    Font.Color = clBlue
    ParentFont = False
  end
  object lbAlreadyCap: TLabel
    Left = 8
    Top = 38
    Width = 44
    Height = 13
    Caption = 'Прошло:'
  end
  object lbAlready: TLabel
    Left = 56
    Top = 38
    Width = 105
    Height = 13
    AutoSize = False
    Caption = '0 сек'
    Font.Color = clBlue
    ParentFont = False
  end
  object lbRestCap: TLabel
    Left = 176
    Top = 38
    Width = 52
    Height = 13
    Caption = 'Осталось:'
  end
  object lbRest: TLabel
    Left = 232
    Top = 38
    Width = 105
    Height = 13
    AutoSize = False
    Caption = '0 сек'
    Font.Color = clBlue
    ParentFont = False
  end
  object prgReps: TProgressBar
    Left = 8
    Top = 56
    Width = 397
    Height = 17
    TabOrder = 1
  end
  object butBreak: TButton
    Left = 328
    Top = 8
    Width = 75
    Height = 41
    Cursor = crAppStart
    Caption = 'Прервать'
    TabOrder = 0
    OnClick = butBreakClick
  end
end
