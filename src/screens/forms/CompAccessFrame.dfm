inherited CompAccessFrame: TCompAccessFrame
  Width = 560
  Height = 240
  inherited GroupBox: TOrvFilterGroupBox
    Width = 240
    Align = alLeft
    Caption = 'Пользователи'
    object UserDBGrid: TFDBGrid
      Left = 6
      Top = 19
      Width = 228
      Height = 215
      Align = alClient
      DataSource = CompAccessDM.UserDS
      ReadOnlyFields = '*'
      TabOrder = 0
    end
  end
  object OperSplitter: TOrvSplitter
    Left = 240
    Top = 0
    Width = 4
    Height = 240
  end
  object OperPanel: TPanel
    Left = 244
    Top = 0
    Width = 316
    Height = 240
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    object OperGroupBox: TOrvGroupBox
      Left = 0
      Top = 0
      Width = 316
      Height = 240
      Align = alClient
      Caption = 'Операции'
      TabOrder = 0
      object OperDBGrid: TFDBGrid
        Left = 2
        Top = 15
        Width = 312
        Height = 223
        Align = alClient
        DataSource = CompAccessDM.OperDS
        ReadOnlyFields = '*'
        VisibleFields = 'NAME;GRANTED;DENIED;ALLOWED'
        TabOrder = 0
        OnKeyPress = OperDBGridKeyPress
      end
    end
  end
  inherited ActionList: TActionList
    object ViewAccessAction: TAction
      AutoCheck = True
      Category = '*\Вид'
      Caption = 'Доступ'
      Hint = 'Скрыть/отобразить настройки прав доступа'
      ImageIndex = 431
      ShortCut = 16469
      OnExecute = ViewAccessActionExecute
    end
    object OneOperViewAction: TAction
      Tag = 1
      Category = '*\Вид'
      Caption = 'Операция'
      Hint = 'Скрыть/отобразить унаследованную настройку операции'
      ImageIndex = 15
      OnExecute = OneOperViewActionExecute
    end
  end
end
