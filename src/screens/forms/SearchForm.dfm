inherited SearchForm: TSearchForm
  BorderStyle = bsSizeable
  Caption = 'Поиск'
  ClientHeight = 320
  ClientWidth = 520
  OnShow = FormShow
  OnShortCut = FormShortCut
  inherited TopPanel: TPanel
    Width = 520
    object ComboBoxLabel: TLabel
      Left = 0
      Top = 0
      Width = 110
      Height = 37
      Align = alLeft
      Alignment = taRightJustify
      AutoSize = False
      Caption = 'Условие поиска:  '
      Layout = tlCenter
    end
    object ConditionComboBox: TComboBox
      Left = 110
      Top = 8
      Width = 402
      Height = 21
      Style = csDropDownList
      TabOrder = 0
      OnChange = ConditionComboBoxChange
      OnKeyDown = ConditionComboBoxKeyDown
    end
  end
  inherited ButtomPanel: TPanel
    Top = 283
    Width = 520
    object ClearBtn: TAlignedBitBtn
      Left = 6
      Top = 6
      Width = 85
      Height = 25
      Align = alLeft
      Caption = 'Очистить'
      TabOrder = 2
      OnClick = ClearBtnClick
    end
    object SaveFilterCheckBox: TCheckBox
      Left = 100
      Top = 10
      Width = 180
      Height = 17
      Caption = 'за&фиксировать фильтр'
      TabOrder = 3
      OnClick = SaveFilterCheckBoxClick
    end
    inherited OkBtn: TAlignedBitBtn
      ModalResult = 0
    end
  end
  inherited ClientPanel: TPanel
    Top = 37
    Width = 520
    Height = 246
    object SearchGrid: TOrvSearchGrid
      Left = 0
      Top = 0
      Width = 520
      Height = 246
      Align = alClient
      Color = 16777190
      ComboBox = ConditionComboBox
      DataColumnWidth = 114
      TitleColumnWidth = 114
      InSeparator = ';'
      TabOrder = 0
      OnEllipsisClick = WizSelectedFieldMIClick
      OnEnterKeyDown = SearchGridEnterKeyDown
      OnSelectCellValue = SearchGridSelectCellValue
    end
  end
end
