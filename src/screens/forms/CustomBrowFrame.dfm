inherited CustomBrowFrame: TCustomBrowFrame
  Width = 640
  Height = 400
  inherited ToolFormPanel: TPanel
    Width = 640
    inherited ToolBarPanel: TPanel
      Width = 640
      inherited ToolBarSecPanel: TPanel
        inherited ToolBar: TToolBar
          object StartMenuTB: TToolButton
            Left = 0
            Top = 0
            Caption = 'Пуск'
            ImageIndex = 631
            Style = tbsDropDown
          end
          object TreeViewTB: TToolButton
            Left = 60
            Top = 0
            Action = TreeViewAction
          end
        end
      end
      inherited RightToolBarSecPanel: TPanel
        Left = 480
        inherited RightToolBar: TToolBar
          object MainMenuTB: TToolButton
            Left = 0
            Top = 0
            Caption = 'Меню'
            DropdownMenu = MainToolMenu
            ImageIndex = 632
            Style = tbsDropDown
          end
          object WinMenuTB: TToolButton
            Left = 80
            Top = 0
            Caption = 'WinTB'
            ImageIndex = 79
            Style = tbsDropDown
          end
        end
      end
    end
  end
  object TreePanel: TPanel
    Left = 0
    Top = 22
    Width = 640
    Height = 378
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    object TreeViewPanel: TPanel
      Left = 0
      Top = 0
      Width = 260
      Height = 378
      Align = alLeft
      BevelOuter = bvNone
      TabOrder = 0
      object TreeGroupBox: TGroupBox
        Left = 0
        Top = 0
        Width = 260
        Height = 378
        Align = alClient
        Caption = 'Дерево'
        TabOrder = 0
        object TreeMessagePanel: TPanel
          Left = 2
          Top = 15
          Width = 256
          Height = 361
          Align = alClient
          BevelOuter = bvNone
          TabOrder = 0
          object DBTreeView: TDBTreeView
            Left = 0
            Top = 0
            Width = 256
            Height = 361
            Align = alClient
            Color = clMoneyGreen
            HideSelection = False
            Indent = 19
            ReadOnly = True
            RightClickSelect = True
            TabOrder = 0
            FieldNames = 'NAME;;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;COUNT;ID;PARENTID'
            FieldTextStyle = 'TEXTSTYLE'
            AutoCollapsed = False
            AutoMinimized = True
            AutoRootMinimized = False
            OnChange = DBTreeViewChange
            OnChanging = DBTreeViewChanging
            OnCustomDrawItem = DBTreeViewCustomDrawItem
            OnDblClick = DBTreeViewDblClick
            OnDragDrop = DBTreeViewDragDrop
            OnDragOver = DBTreeViewDragOver
            OnEndDrag = DBTreeViewEndDrag
            OnMouseMove = DBTreeViewMouseMove
            OnMouseDown = DBTreeViewMouseDown
            OnMouseUp = DBTreeViewMouseUp
            OnStartDrag = DBTreeViewStartDrag
            OnEnter = SelectionChanged
          end
        end
      end
    end
    object TreeListViewSplitter: TSplitter
      Left = 260
      Top = 0
      Width = 4
      Height = 378
    end
    object TreeListViewPanel: TPanel
      Left = 264
      Top = 0
      Width = 376
      Height = 378
      Align = alClient
      BevelOuter = bvNone
      Color = clWindow
      TabOrder = 2
    end
  end
  inherited ActionList: TActionList
    object TreeHomeAction: TAction
      Category = 'Операции'
      Caption = 'Корень'
      Hint = 'Перейти в корень'
      ImageIndex = 51
      ShortCut = 32804
      OnExecute = TreeHomeActionExecute
    end
    object TreeUpAction: TAction
      Category = 'Операции'
      Caption = 'Вверх'
      Hint = 'Перейти на предыдущий уровень'
      ImageIndex = 28
      ShortCut = 32806
      OnExecute = TreeUpActionExecute
    end
    object TreeViewAction: TAction
      Category = 'Вид'
      AutoCheck = True
      Caption = 'Дерево'
      Checked = True
      Hint = 'Скрыть/отобразить дерево элементов'
      ImageIndex = 43
      ShortCut = 122
      OnExecute = TreeViewActionExecute
    end
  end
  inherited RootPopupMenu: TPopupMenu
    inherited ViewMI: TMenuItem
      object TreeViewMI: TMenuItem
        Action = TreeViewAction
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object GoMI: TMenuItem
        Caption = 'Переход'
        object TreeUpMI: TMenuItem
          Action = TreeUpAction
        end
        object TreeHomeMI: TMenuItem
          Action = TreeHomeAction
        end
      end
    end
  end
  object MainToolMenu: TPopupMenu
    object HelpMI: TMenuItem
      Action = MainDM.HelpAction
      Caption = 'Справка'
    end
    object AboutMI: TMenuItem
      Action = MainDM.AboutAction
      Caption = 'О программе...'
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object ExitMI: TMenuItem
      Action = BrowForm.ExitAction
      Caption = 'Выйти'
    end
  end
  object TreeDragDropMenu: TPopupMenu
    OnPopup = TreeDragDropMenuPopup
    object TreeCancelMI: TMenuItem
      Caption = 'Отменить'
      Default = True
    end
    object OpenNewWinMI: TMenuItem
      Caption = 'Открыть'
      Hint = 'Открыть элемент в новом окне'
      OnClick = OpenNewWinMIClick
    end
    object N3: TMenuItem
      Caption = '-'
    end
    object TreeMoveMI: TMenuItem
      Caption = 'Переместить'
      OnClick = TreeMoveMIClick
    end
    object TreeLinkMI: TMenuItem
      Caption = 'Создать ярлык'
      OnClick = TreeLinkMIClick
    end
    object N4: TMenuItem
      Caption = '-'
      Visible = False
    end
    object TreeTypeMI: TMenuItem
      Caption = 'Изменить тип'
      Visible = False
      OnClick = TreeTypeMIClick
    end
    object TreeBaseMI: TMenuItem
      Caption = 'Изменить ярлык'
      Enabled = False
      Visible = False
      OnClick = TreeBaseMIClick
    end
    object N5: TMenuItem
      Caption = '-'
      Visible = False
    end
    object TreeCreateMI: TMenuItem
      Caption = 'Создать'
      Visible = False
      OnClick = TreeCreateMIClick
    end
    object TreeCreateItemMI: TMenuItem
      Caption = 'Создать потомка'
      Visible = False
      OnClick = TreeCreateItemMIClick
      object TreeCreateCancelMI: TMenuItem
        Caption = 'Отменить'
      end
      object N6: TMenuItem
        Caption = '-'
      end
    end
    object N7: TMenuItem
      Caption = '-'
    end
    object TreeReCreateMI: TMenuItem
      Caption = 'Обновить'
      OnClick = TreeReCreateMIClick
    end
    object N8: TMenuItem
      Caption = '-'
    end
    object AddStartMenuMI: TMenuItem
      Caption = 'Поместить в главное меню'
      OnClick = AddStartMenuMIClick
    end
    object DelStartMenuMI: TMenuItem
      Caption = 'Удалить из главного меню'
      Enabled = False
      OnClick = DelStartMenuMIClick
    end
    object ClearStartMenuMI: TMenuItem
      Caption = 'Очистить главное меню'
      Enabled = False
      OnClick = ClearStartMenuMIClick
    end
    object N9: TMenuItem
      Caption = '-'
    end
    object TreeToProjectMI: TMenuItem
      Caption = 'Включить поддерево в проект'
      Visible = False
    end
    object NodeToProjectMI: TMenuItem
      Caption = 'Включить элемент в проект'
    end
    object DelFromProjectMI: TMenuItem
      Caption = 'Исключить из проекта'
    end
    object N10: TMenuItem
      Caption = '-'
    end
    object GotoClass: TMenuItem
      Caption = 'Перейти на класс: typeid->parentid(typeid)'
      object GotoClassMI: TMenuItem
        Caption = 'в текущем окне'
        OnClick = GotoClassMIClick
      end
      object GotoClassWinMI: TMenuItem
        Tag = 1
        Caption = 'в новом окне'
        OnClick = GotoClassMIClick
      end
    end
    object GotoDoc: TMenuItem
      Caption = 'Перейти на описание документа: baseid->parentid(baseid)'
      object GotoDocMI: TMenuItem
        Caption = 'в текущем окне'
        OnClick = GotoDocMIClick
      end
      object GotoDocWinMI: TMenuItem
        Tag = 1
        Caption = 'в новом окне'
        OnClick = GotoDocMIClick
      end
    end
  end
  object TreeReCreateTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = TreeReCreateTimerTimer
  end
end
