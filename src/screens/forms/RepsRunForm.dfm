object RF: TRepsRunForm
  Left = 222
  Top = 120
  Width = 478
  Height = 260
  Caption = 'Отчет'
  Color = clWindow
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  KeyPreview = True
  Position = poScreenCenter
  OnClose = FormClose
  OnKeyPress = FormKeyPress
  PixelsPerInch = 96
  TextHeight = 13
  object reMes: TRichEdit
    Left = 0
    Top = 0
    Width = 470
    Height = 233
    Align = alClient
    BorderStyle = bsNone
    Color = 16250312
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 0
    Visible = False
    OnChange = reMesChange
  end
end
