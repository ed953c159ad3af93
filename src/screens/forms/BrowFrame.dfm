inherited BrowFrame: TBrowFrame
  inherited TreePanel: TPanel
    inherited TreeViewPanel: TPanel
      inherited TreeGroupBox: TGroupBox
        inherited TreeMessagePanel: TPanel
          inherited DBTreeView: TDBTreeView
            ListView = DBTreeListView
          end
        end
      end
    end
    inherited TreeListViewPanel: TPanel
      object TreeListViewGroupBox: TGroupBox
        Left = 0
        Top = 0
        Width = 376
        Height = 378
        Align = alClient
        Caption = 'Элементы дерева'
        TabOrder = 0
        object DBTreeListView: TDBTreeListView
          Left = 2
          Top = 15
          Width = 372
          Height = 361
          Align = alClient
          Color = 15138790
          ReadOnly = True
          TabOrder = 0
          ViewStyle = vsList
          OnCustomDrawItem = DBTreeListViewCustomDrawItem
          OnEnter = SelectionChanged
        end
      end
    end
  end
  inherited ActionList: TActionList
    object IconListAction: TAction
      Category = 'Вид'
      AutoCheck = True
      Caption = 'Крупные значки'
      GroupIndex = 2
      Hint = 'Отображать в виде крупных значков'
      ImageIndex = 20
      OnExecute = IconListActionExecute
    end
    object SmallIconAction: TAction
      Category = 'Вид'
      AutoCheck = True
      Caption = 'Мелкие значки'
      GroupIndex = 2
      Hint = 'Отображать в виде мелких значков'
      ImageIndex = 21
      OnExecute = SmallIconListActionExecute
    end
    object SimpleListAction: TAction
      Category = 'Вид'
      AutoCheck = True
      Caption = 'Список'
      Checked = True
      GroupIndex = 2
      Hint = 'Отображать в виде списка'
      ImageIndex = 22
      OnExecute = SimpleListActionExecute
    end
    object ListViewAction: TAction
      Category = 'Вид'
      Caption = 'Вид списка'
      Hint = 'Выбрать вид отображения списка'
      ImageIndex = 22
      OnExecute = ListViewActionExecute
    end
  end
  inherited RootPopupMenu: TPopupMenu
    inherited ViewMI: TMenuItem
      object IconListMI: TMenuItem
        Action = IconListAction
      end
      object SmallIconMI: TMenuItem
        Action = SmallIconAction
      end
      object SimpleListMI: TMenuItem
        Action = SimpleListAction
      end
      object N11: TMenuItem
        Caption = '-'
      end
    end
  end
end
