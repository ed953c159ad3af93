object RootForm: TRootForm
  Left = 0
  Top = 0
  Caption = 'RootForm'
  ClientHeight = 300
  ClientWidth = 400
  PopupMenu = RootPopupMenu
  OnCreate = FormCreate
  OnMouseMove = FormMouseMove
  PixelsPerInch = 96
  TextHeight = 13
  object ActionList: TActionList
  end
  object MainMenu: TMainMenu
  end
  object RootPopupMenu: TPopupMenu
    object PopUpDesignerMI: TMenuItem
      Caption = 'Дизайнер ...'
      OnClick = PopUpDesignerMIClick
    end
    object PopUpShowDesignerMI: TMenuItem
      Caption = 'Дизайнер (слева) ...'
      OnClick = PopUpShowDesignerMIClick
    end
    object PopUpFormDesignerMI: TMenuItem
      Caption = 'Дизайнер (форма)'
      OnClick = PopUpFormDesignerMIClick
    end
    object PopUpShowAllFields: TMenuItem
      Caption = 'Все поля'
      OnClick = PopUpShowAllFieldsClick
    end
  end
end
