inherited UtilForm: TUtilForm
  BorderIcons = []
  BorderStyle = bsSingle
  Caption = 'UtilForm'
  ClientHeight = 270
  ClientWidth = 480
  Color = 16250312
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object ButtomPanel: TPanel
    Left = 0
    Top = 233
    Width = 480
    Height = 37
    Align = alBottom
    BevelOuter = bvNone
    BorderWidth = 6
    Color = 11368280
    TabOrder = 0
  end
  object ClientPanel: TPanel
    Left = 0
    Top = 0
    Width = 480
    Height = 233
    Align = alClient
    BevelOuter = bvNone
    Color = 15138790
    TabOrder = 1
  end
end
