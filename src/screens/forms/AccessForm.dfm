inherited AccessForm: TAccessForm
  Caption = 'Настройка доступа'
  ClientHeight = 512
  ClientWidth = 1100
  object DBTreeView: TDBTreeView
    Left = 0
    Top = 0
    Width = 185
    Height = 512
    Align = alLeft
    Color = clMoneyGreen
    HideSelection = False
    Indent = 19
    ReadOnly = True
    RightClickSelect = True
    TabOrder = 0
    FieldNames = 'NAME;;;;;;ID;PARENTID'
    FieldTypeID = 'TYPEID'
    DataSetIds = 'ID'
    AutoCollapsed = False
    OnDragDrop = DBTreeViewDragDrop
    OnDragOver = DBTreeViewDragOver
    OnEndDrag = DBTreeViewEndDrag
    OnMouseMove = DBTreeViewMouseMove
  end
  object TreeSplitter: TOrvSplitter
    Left = 260
    Top = 0
    Width = 4
    Height = 512
  end
  object RightPanel: TPanel
    Left = 224
    Top = 0
    Width = 876
    Height = 512
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    object GridFrameUsers: TOrvGroupBox
      Left = 0
      Top = 0
      Width = 326
      Height = 320
      Align = alLeft
      Caption = 'Пользователи'
      TabOrder = 0
      object UsersDBGrid: TFDBGrid
        Left = 2
        Top = 15
        Width = 376
        Height = 303
        Align = alClient
        DataSource = UserDS
        ReadOnlyFields = '*'
      end
    end
    object UsersSplitter: TOrvSplitter
      Left = 326
      Top = 0
      Width = 4
      Height = 320
    end
    object OperPanel: TPanel
      Left = 330
      Top = 0
      Width = 546
      Height = 320
      Align = alClient
      BevelOuter = bvNone
      TabOrder = 1
      object GridFrameTypeAccess: TOrvGroupBox
        Left = 0
        Top = 0
        Width = 492
        Height = 296
        Align = alClient
        Caption = 'Операции'
        TabOrder = 0
        object TypeAccessDBGrid: TFDBGrid
          Left = 2
          Top = 15
          Width = 488
          Height = 279
          Align = alClient
          DataSource = OperDS
          ReadOnlyFields = '*'
          VisibleFields = 'NAME;GRANTED;DENIED;CHILD;ALLOWED'
        end
      end
      object ChildPanel: TPanel
        Left = 0
        Top = 296
        Width = 492
        Height = 24
        Align = alBottom
        BevelOuter = bvNone
        TabOrder = 1
        object ChildCheckBox: TCheckBox
          Left = 8
          Top = 4
          Width = 300
          Height = 17
          Caption = '- распространить на потомков'
          TabOrder = 0
        end
      end
    end
    object AccessUsersSplitter: TOrvSplitter
      Left = 0
      Top = 320
      Width = 876
      Height = 4
      Align = alBottom
    end
    object GridFrameAccessUsers: TOrvGroupBox
      Left = 0
      Top = 324
      Width = 876
      Height = 188
      Align = alBottom
      Caption = 'Права установлены для'
      TabOrder = 2
      object AccessUsersDBGrid: TFDBGrid
        Left = 2
        Top = 15
        Width = 872
        Height = 171
        Align = alClient
        DataSource = OneOperDS
        ReadOnlyFields = '*'
      end
    end
  end
  object NodesDS: TOrvDataSource
  end
  object PathDS: TOrvDataSource
  end
  object RootDS: TOrvDataSource
  end
  object UserDS: TOrvDataSource
  end
  object OperDS: TOrvDataSource
  end
  object OneOperDS: TOrvDataSource
  end
  object TreeDragDropMenu: TPopupMenu
    object CancelMI: TMenuItem
      Caption = 'Отменить'
      Default = True
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object MoveMI: TMenuItem
      Caption = 'Переместить'
      Enabled = False
    end
    object TreeLinkMI: TMenuItem
      Caption = 'Создать ярлык'
      OnClick = TreeLinkMIClick
    end
    object N2: TMenuItem
      Caption = '-'
      Visible = False
    end
    object TreeReCreateMI: TMenuItem
      Caption = 'Обновить'
      OnClick = TreeReCreateMIClick
    end
  end
end
