inherited CalculatorForm: TCalculatorForm
  Caption = 'Калькулятор'
  Height = 135
  ClientHeight = 135
  ActiveControl = CalcComboBox
  OnShow = FormShow
  inherited TopPanel: TPanel
    object ResultLabel: TLabel
      Left = 0
      Top = 0
      Width = 88
      Height = 37
      Align = alLeft
      Alignment = taRightJustify
      AutoSize = False
      Caption = 'Результат:  '
      Color = 13434879
      Font.Height = -11
      ParentColor = False
      ParentFont = False
      Layout = tlCenter
    end
    object ResultValue: TLabel
      Left = 88
      Top = 0
      Width = 392
      Height = 37
      Align = alClient
      AutoSize = False
      Caption = 'Результат вычислений'
      Color = 13434879
      Font.Height = -13
      ParentColor = False
      ParentFont = False
      Layout = tlCenter
    end
  end
  inherited ButtomPanel: TPanel
    Top = 98
  end
  inherited ClientPanel: TPanel
    Height = 61
    object CalcPanel: TPanel
      Left = 0
      Top = 0
      Width = 480
      Height = 61
      Align = alClient
      BevelOuter = bvNone
      BorderWidth = 8
      ParentColor = True
      TabOrder = 0
      object Panel2: TPanel
        Left = 8
        Top = 8
        Width = 80
        Height = 45
        Align = alLeft
        Alignment = taRightJustify
        BevelOuter = bvNone
        Caption = 'Формула:  '
        ParentColor = True
        TabOrder = 0
      end
      object CalcComboBox: TComboBox
        Left = 88
        Top = 20
        Width = 392
        Height = 21
        TabOrder = 1
        OnChange = CalcComboBoxChange
        OnKeyPress = CalcComboBoxKeyPress
        Items.Strings = (
          'roundsum2(25,0.01)'
          'IntToHex(JCls.JT.Version,8)'
          'IntToHex(JCls.JT.MajorVersion,4)'
          'JCls.JT.MinorVersion'
          'JCls.JT.MicroVersion'
          ':VBScript: orvv.roundsum1(25.4542,0.01)'
          'LoadDataFromStend('''',''RecID=''''1111'''''')'
          'DoXMLTransform(TestXML,TestXSL)'
          'ORVParams.Values[''REG'']'
          ':JScript: orvv.ORVParams.Values(''REG'')')
      end
    end
  end
end
