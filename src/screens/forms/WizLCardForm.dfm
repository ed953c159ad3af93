inherited WizLCardForm: TWizLCardForm
  Caption = 'WizLCardForm'
  PixelsPerInch = 96
  TextHeight = 13
  inherited OperPanel: TPanel
    inherited AllGridsPanel: TPanel
      object LinksPanel: TPanel
        Left = 0
        Top = 0
        Width = 800
        Height = 134
        Align = alClient
        BevelOuter = bvNone
        Visible = False
        object LinksGroupBox: TGroupBox
          Left = 0
          Top = 0
          Width = 800
          Height = 134
          Align = alClient
          Caption = 'Основания'
          object LinksDBGrid: TFDBGrid
            Left = 2
            Top = 15
            Width = 796
            Height = 117
            Align = alClient
            DataSource = LCardDM.LinkDS
            Hint = 'Перечень документов-оснований'
            ShowHint = True
          end
        end
      end
    end
    inherited CardPageControl: TPageControl
      object LinksTabSheet: TTabSheet
        Caption = 'Основания'
        Hint = 'Перечень документов-оснований, на которые ссылается данный документ'
        ImageIndex = 559
      end
    end
  end
end
