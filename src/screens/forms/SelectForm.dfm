inherited SelectForm: TSelectForm
  BorderIcons = [biMaximize]
  BorderStyle = bsSizeable
  Caption = 'SelectForm'
  ClientHeight = 459
  ClientWidth = 728
  OnClose = FormClose
  inherited ButtomPanel: TPanel
    Top = 422
    Width = 728
    Color = 11045945
  end
  inherited ClientPanel: TPanel
    Width = 728
    Height = 422
    object DBGrid: TFDBGrid
      Left = 0
      Top = 0
      Width = 728
      Height = 422
      Align = alClient
      DataSource = ObjDS
      ReadOnlyFields = '*'
      OnDblClick = DBGridDblClick
    end
  end
  inherited TopPanel: TPanel
    Visible = False
  end
  object ObjDS: TOrvDataSource
    Left = 16
    Top = 16
  end
end
