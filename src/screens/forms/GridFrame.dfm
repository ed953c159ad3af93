inherited GridFrame: TGridFrame
  inherited GroupBox: TOrvFilterGroupBox
    Caption = 'Перечень'
    object DBGrid: TOrvDBGrid
      Left = 6
      Top = 19
      Width = 308
      Height = 215
      Align = alClient
      Color = 15138790
      Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgConfirmDelete, dgTabOnReturn]
      PopupMenu = DBGridPopupMenu
      TabOrder = 0
      OnDblClick = DBGridDblClick
      OnDragDrop = DBGridDragDrop
      OnDragOver = DBGridDragOver
      OnKeyPress = DBGridKeyPress
    end
  end
  object DBGridPopupMenu: TPopupMenu
    OnPopup = DBGridPopupMenuPopup
    object CancelN1: TMenuItem
      Caption = 'Отменить'
      Default = True
    end
    object N2: TMenuItem
      Caption = '-'
      Visible = False
    end
    object GridCreateItemMI: TMenuItem
      Caption = 'Создать'
      Visible = False
      OnClick = GridCreateItemMIClick
      object N4: TMenuItem
        Caption = 'Отменить'
        Default = True
      end
      object N5: TMenuItem
        Caption = '-'
      end
    end
    object N3: TMenuItem
      Caption = '-'
    end
    object RefreshGridMI: TMenuItem
      Caption = 'Обновить (F9)'
      OnClick = RefreshGridMIClick
    end
    object N701019: TMenuItem
      Caption = '-'
    end
    object CopyCellMI: TMenuItem
      Caption = 'Копировать ячейку'
      ShortCut = 16451
      OnClick = CopyCellMIClick
    end
    object CopyTGridMI: TMenuItem
      Caption = 'Копировать всё c заголовками'
      OnClick = CopyTGridMIClick
    end
    object CopyGridMI: TMenuItem
      Caption = 'Копировать всё без заголовков'
      OnClick = CopyGridMIClick
    end
    object PasteMI: TMenuItem
      Caption = 'Вставить'
      ShortCut = 16470
      OnClick = PasteMIClick
    end
    object PasteAllMI: TMenuItem
      Caption = 'Вставить для всех'
      ShortCut = 16452
      OnClick = PasteAllMIClick
    end
    object N6: TMenuItem
      Caption = '-'
    end
    object HideGridColumnMI: TMenuItem
      Caption = 'Скрыть'
      OnClick = HideGridColumnMIClick
    end
    object ShowGridColumnsMI: TMenuItem
      Caption = 'Показать'
      OnClick = ShowGridColumnsMIClick
      object N8: TMenuItem
        Caption = 'Отменить'
        Default = True
      end
      object N9: TMenuItem
        Caption = '-'
      end
    end
    object NMin7: TMenuItem
      Caption = '-'
    end
    object SaveSetupMI: TMenuItem
      Caption = 'Сохранить настройки'
      OnClick = SaveSetupMIClick
    end
    object RestoreDefaultSetupMI: TMenuItem
      Caption = 'Настройки по умолчанию'
      OnClick = RestoreDefaultSetupMIClick
    end
    object SumColumnMI: TMenuItem
      Caption = 'Сумма'
      ImageIndex = 345
      Visible = False
    end
    object OkruglDataMI: TMenuItem
      Caption = 'Показать значения округленными'
      object OkruglDataMI1: TMenuItem
        Tag = 1
        Caption = 'до целого'
        OnClick = OkruglDataMI1Click
      end
      object OkruglDataMI10: TMenuItem
        Tag = 10
        Caption = 'до 0.1'
        OnClick = OkruglDataMI1Click
      end
      object OkruglDataMI100: TMenuItem
        Tag = 100
        Caption = 'до 0.01'
        OnClick = OkruglDataMI1Click
      end
      object OkruglDataMI1000: TMenuItem
        Tag = 1000
        Caption = 'до 0.001'
        OnClick = OkruglDataMI1Click
      end
      object OkruglDataMI10000: TMenuItem
        Tag = 10000
        Caption = 'до 0.0001'
        OnClick = OkruglDataMI1Click
      end
      object OkruglDataMI100000: TMenuItem
        Tag = 100000
        Caption = 'до 0.00001'
        OnClick = OkruglDataMI1Click
      end
      object OkruglDataMI1000000: TMenuItem
        Tag = 1000000
        Caption = 'до 0.000001'
        OnClick = OkruglDataMI1Click
      end
    end
    object N71q2w: TMenuItem
      Caption = '-'
    end
    object MIMSAll: TMenuItem
      Tag = 65
      Caption = 'Выбрать всё (Ctrl+A)'
      Visible = False
      OnClick = MIMSAllClick
    end
    object MIMSClear: TMenuItem
      Tag = 79
      Caption = 'Отменить выбор (Ctrl+O)'
      Visible = False
      OnClick = MIMSAllClick
    end
    object MIMSInv: TMenuItem
      Tag = 73
      Caption = 'Инвертировать выбор (Ctrl+I)'
      Visible = False
      OnClick = MIMSAllClick
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object GoSetup: TMenuItem
      Caption = 'Перейти на '
      OnClick = GoSetupClick
    end
    object GoScript: TMenuItem
      Caption = 'Перейти на'
      OnClick = GoScriptClick
    end
    object N7act: TMenuItem
      Caption = '-'
    end
    object ActionsGridMI: TMenuItem
      Caption = '&Действия'
      Visible = False
    end
  end
end
