inherited RegCardFrame: TRegCardFrame
  Width = 640
  object RegGroupBox: TOrvFilterGroupBox
    Left = 0
    Top = 0
    Width = 252
    Height = 240
    Align = alLeft
    BorderWidth = 4
    Caption = 'Реестры'
    DataSource = RegCardDM.RegDS
    TabOrder = 1
    Visible = False
    object RegDBGrid: TOrvDBGrid
      Left = 6
      Top = 19
      Width = 240
      Height = 215
      Align = alClient
      Color = 15138790
      DataSource = RegCardDM.RegDS
      Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgConfirmDelete, dgTabOnReturn]
      PopupMenu = DBGridPopupMenu
      TabOrder = 0
      OnDragDrop = DBGridDragDrop
      OnDragOver = DBGridDragOver
      OnKeyPress = DBGridKeyPress
    end
  end
  object RegSplitter: TOrvSplitter
    Left = 252
    Top = 0
    Width = 4
    Height = 240
    Visible = False
  end
  inherited ActionList: TActionList
    object RegViewAction: TAction
      Category = '*\Вид'
      Caption = 'Реестры'
      Checked = True
      Hint = 'Группировать по реестрам'
      ImageIndex = 62
      OnExecute = RegViewActionExecute
    end
  end
end
