inherited WizMCardForm: TWizMCardForm
  Caption = 'WizMCardForm'
  PixelsPerInch = 96
  TextHeight = 13
  inherited OperPanel: TPanel
    inherited AllGridsPanel: TPanel
      object StateDatesPanel: TPanel
        Left = 0
        Top = 0
        Width = 800
        Height = 134
        Align = alClient
        BevelOuter = bvNone
        Visible = False
        object StateDatesDBGrid: TFDBGrid
          Left = 0
          Top = 0
          Width = 800
          Height = 134
          Align = alClient
          DataSource = MCardDM.StateDatesDS
          Hint = 'Регламент состояний документа'
          ShowHint = True
        end
      end
    end
    inherited CardPageControl: TPageControl
      object StateDatesTabSheet: TTabSheet
        Caption = 'Сроки'
        ImageIndex = 197
      end
    end
  end
  object SPCalcReglDS: TOrvDataSource
    DeleteAction = MCardDM.EventDA
    EditAction = MCardDM.EventEA
    InsertAction = MCardDM.EventIA
  end
end
