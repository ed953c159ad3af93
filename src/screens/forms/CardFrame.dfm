inherited CardFrame: TCardFrame
  Width = 640
  Height = 240
  inherited GroupBox: TOrvFilterGroupBox
    Width = 266
    Align = alLeft
    Caption = '&'
    object StatesDBGrid: TOrvDBGrid
      Left = 6
      Top = 19
      Width = 254
      Height = 215
      Hint = 'Перечень состояний документа'
      Align = alClient
      DataSource = CardDM.StateDS
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgConfirmDelete, dgCancelOnExit]
      ShowHint = True
      TabOrder = 0
    end
  end
  object EventsSplitter: TOrvSplitter
    Left = 266
    Top = 0
    Width = 4
    Height = 240
  end
  object OperPanel: TPanel
    Left = 270
    Top = 0
    Width = 370
    Height = 240
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    object EventsGroupBox: TOrvFilterGroupBox
      Left = 0
      Top = 0
      Width = 370
      Height = 240
      Align = alClient
      BorderWidth = 4
      Caption = 'Резолюции'
      TabOrder = 0
      object EventsDBGrid: TOrvDBGrid
        Left = 6
        Top = 19
        Width = 358
        Height = 215
        Hint = 'Перечень резолюций'
        Align = alClient
        DataSource = CardDM.EventDS
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgConfirmDelete, dgCancelOnExit]
        ShowHint = True
        TabOrder = 0
      end
    end
  end
  inherited ActionList: TActionList
    inherited ViewFrameAction: TAction
      ImageIndex = 501
    end
    object ViewCardAction: TAction
      AutoCheck = True
      Category = '*\Вид'
      Caption = 'Резолюции'
      Hint = 'Скрыть/отобразить состояния и резолюции'
      ImageIndex = 501
      OnExecute = ViewCardActionExecute
    end
  end
end
