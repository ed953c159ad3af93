inherited ClientFrame: TClientFrame
  inherited ToolFormPanel: TPanel
    inherited ToolBarPanel: TPanel
      inherited ToolBarSecPanel: TPanel
        inherited ToolBar: TToolBar
          inherited StartMenuTB: TToolButton
            Visible = False
          end
          object SearchTB: TToolButton
            Left = 90
            Top = 0
            Action = BrowForm.SearchAction
          end
          object SelectTB: TToolButton
            Left = 150
            Top = 0
            Action = BrowForm.SelectAction
            Caption = ''
          end
          object BuildExcelTB: TToolButton
            Left = 180
            Top = 0
            Action = BrowForm.BuildExcelAction
          end
          object CopyTB: TToolButton
            Left = 240
            Top = 0
            Action = BrowForm.CopyAction
            Caption = ''
          end
          object CopyContTB: TToolButton
            Left = 270
            Top = 0
            Action = BrowForm.CopyContAction
            Caption = ''
          end
          object CommitTB: TToolButton
            Left = 300
            Top = 0
            Action = MainDM.CommitAction
          end
          object RollbackTB: TToolButton
            Left = 360
            Top = 0
            Action = MainDM.RollbackAction
            Caption = ''
          end
        end
      end
    end
  end
  inherited MainToolMenu: TPopupMenu
    object ScriptsDlgMI: TMenuItem
      Caption = 'Сценарии ...'
      Enabled = False
    end
    object ScriptsMI: TMenuItem
      Caption = 'Сценарии'
      Enabled = False
      Visible = False
    end
    object PrintDlgMI: TMenuItem
      Caption = 'Печать ...'
      Enabled = False
    end
    object PrintMI: TMenuItem
      Caption = 'Печать'
      Enabled = False
      Visible = False
    end
  end
end
