inherited ResultForm: TResultForm
  Caption = 'ResultForm'
  PixelsPerInch = 96
  TextHeight = 13
  object TopPanel: TPanel
    Left = 0
    Top = 0
    Width = 480
    Height = 37
    Align = alTop
    BevelOuter = bvNone
    Color = 11368280
    ParentColor = False
    TabOrder = 2
    OnDblClick = ResultPanelDblClick
  end
  inherited ButtomPanel: TPanel
    object ResShape2: TShape
      Left = 462
      Top = 6
      Width = 12
      Height = 25
      Align = alRight
      Brush.Style = bsClear
      Pen.Style = psClear
    end
    object CancelBtn: TAlignedBitBtn
      Left = 387
      Top = 6
      Width = 75
      Height = 25
      Align = alRight
      Cancel = True
      Caption = 'Отмена'
      ModalResult = 2
      TabOrder = 1
    end
    object ResShape1: TShape
      Left = 375
      Top = 6
      Width = 12
      Height = 25
      Align = alRight
      Brush.Style = bsClear
      Pen.Style = psClear
    end
    object OkBtn: TAlignedBitBtn
      Left = 300
      Top = 6
      Width = 75
      Height = 25
      Align = alRight
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 0
      OnClick = OkBtnClick
    end
  end
end
