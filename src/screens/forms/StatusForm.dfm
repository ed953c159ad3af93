object StatusForm: TStatusForm
  Left = 0
  Top = 0
  Caption = 'Строка состояния'
  ClientHeight = 300
  ClientWidth = 500
  PixelsPerInch = 96
  TextHeight = 13
  object Memo: TMemo
    Left = 0
    Top = 0
    Width = 500
    Height = 300
    Align = alClient
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 0
  end
end
