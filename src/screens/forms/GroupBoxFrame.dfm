inherited GroupBoxFrame: TGroupBoxFrame
  object GroupBox: TOrvFilterGroupBox
    Left = 0
    Top = 0
    Width = 320
    Height = 240
    Align = alClient
    BorderWidth = 4
    Caption = 'GroupBox'
    TabOrder = 0
  end
  inherited ActionList: TActionList
    object ViewFrameAction: TAction
      AutoCheck = True
      Category = '0\Вид'
      Caption = '&'
      GroupIndex = 3
      Visible = False
      OnExecute = ViewFrameActionExecute
    end
  end
end
