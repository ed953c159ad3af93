inherited BasedFrame: TBasedFrame
  inherited GroupBox: TOrvFilterGroupBox
    Caption = 'Ссылки'
    inherited DBGrid: TOrvDBGrid
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgConfirmDelete, dgTabOnReturn]
      OnDblClick = BasedDBGridDblClick
    end
  end
  inherited ActionList: TActionList
    object ViewRefsAction: TAction
      AutoCheck = True
      Category = '*\Вид'
      Caption = 'Ссылки'
      Hint = 'Отобразить ссылки'
      ImageIndex = 545
      OnExecute = ViewRefsActionExecute
    end
  end
  inherited DBGridPopupMenu: TPopupMenu
    object OpenItemMi: TMenuItem
      Caption = 'Открыть'
      OnClick = OpenItemMiClick
    end
    object OpenParentItemMi: TMenuItem
      Caption = 'Открыть папку'
      OnClick = OpenParentItemMiClick
    end
    object NBased1: TMenuItem
      Caption = '-'
    end
    object OpenItemWinMi: TMenuItem
      Caption = 'Открыть в новом окне'
      OnClick = OpenItemWinMiClick
    end
    object OpenParentItemWinMi: TMenuItem
      Caption = 'Открыть папку в новом окне'
      OnClick = OpenParentItemWinMiClick
    end
    object NBased2: TMenuItem
      Caption = '-'
    end
  end
  object BasedDS: TDataSource
  end
end
