inherited WizCardForm: TWizCardForm
  Caption = 'WizCardForm'
  PixelsPerInch = 96
  TextHeight = 13
  inherited ButtomPanel: TPanel
    object NextStateBtn: TSpeedButton
      Left = 0
      Top = 6
      Width = 75
      Height = 68
      Align = alLeft
      Caption = 'Переход'
      Hint = 'Переход в следующее состояние'
      ShowHint = True
      Visible = False
      OnClick = NextStateBtnClick
    end
    object NextStatePanel: TPanel
      Left = 75
      Top = 6
      Width = 327
      Height = 68
      Align = alClient
      BevelOuter = bvNone
      Caption = ' '
      Font.Color = 15793151
      Font.Height = -16
      Font.Style = [fsBold]
      Hint = 'Следующее состояние'
      ParentFont = False
      ShowHint = True
    end
  end
  inherited ClientPanel: TPanel
    Height = 236
  end
  object EventsSplitter: TOrvSplitter
    Left = 0
    Top = 236
    Width = 800
    Height = 4
    Align = alBottom
  end
  object OperPanel: TPanel
    Left = 0
    Top = 240
    Width = 800
    Height = 160
    Align = alBottom
    BevelOuter = bvNone
    object AllGridsPanel: TPanel
      Left = 0
      Top = 0
      Width = 800
      Height = 134
      Align = alClient
      BevelOuter = bvNone
      object EventsPanel: TPanel
        Left = 0
        Top = 0
        Width = 800
        Height = 134
        Align = alClient
        BevelOuter = bvNone
        object EventsGroupBox: TOrvFilterGroupBox
          Left = 0
          Top = 0
          Width = 800
          Height = 134
          Align = alClient
          Caption = 'Резолюции'
          DataSource = CardDM.EventDS
          object EventsDBGrid: TFDBGrid
            Left = 2
            Top = 15
            Width = 478
            Height = 117
            Align = alLeft
            DataSource = CardDM.EventDS
            Hint = 'Перечень резолюций'
            ShowHint = True
          end
          object EventsGridSplitter: TOrvSplitter
            Left = 480
            Top = 15
            Width = 4
            Height = 117
          end
          object NextEventsDBGrid: TFDBGrid
            Left = 484
            Top = 15
            Width = 314
            Height = 117
            Align = alClient
            Color = 14155735
            DataSource = CardDM.NextEventsDS
            Hint = 'Перечень получателей резолюций'
            ShowHint = True
            OnDblClick = NextEventsDBGridDblClick
          end
        end
      end
      object BasedPanel: TPanel
        Left = 0
        Top = 0
        Width = 800
        Height = 134
        Align = alClient
        BevelOuter = bvNone
        Visible = False
        object ChildDBGrid: TFDBGrid
          Left = 0
          Top = 0
          Width = 800
          Height = 134
          Align = alClient
          DataSource = CardDM.ChildDS
          Hint = 'Перечень связываемых документов'
          ReadOnlyFields = '*'
          ShowHint = True
        end
      end
    end
    object CardPageControl: TPageControl
      Left = 0
      Top = 134
      Width = 800
      Height = 26
      Align = alBottom
      ShowHint = True
      OnChange = CardPageControlChange
      OnChanging = CardPageControlChanging
      OnMouseDown = CardPageControlMouseDown
      OnMouseUp = CardPageControlMouseUp
      object EventsTabSheet: TTabSheet
        Caption = 'Резолюции'
        Hint = 'Перечень резолюций и их авторов'
        ImageIndex = 501
      end
      object BasedTabSheet: TTabSheet
        Caption = 'Приложения'
        Hint = 'Перечень документов-приложений, ссылающихся на данный документ'
        ImageIndex = 558
      end
    end
  end
  inherited ActionList: TActionList
    inherited CopyRecAction: TAction
      OnExecute = WizCopyRecMIClick
    end
  end
  inherited RootPopupMenu: TPopupMenu
    OnPopup = PopupMenuPopup
    object AddSendersMI: TMenuItem
      Caption = 'Добавить получателей по умолчанию'
      GroupIndex = 1
      OnClick = AddSendersMIClick
    end
  end
end
