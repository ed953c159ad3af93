object OrvSysDesignerForm: TOrvSysDesignerForm
  Left = 0
  Top = 0
  Caption = 'Дизайнер'
  ClientHeight = 480
  ClientWidth = 760
  OnClose = FormClose
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object OrvAppTreeView: TTreeView
    Left = 0
    Top = 0
    Width = 280
    Height = 480
    Align = alLeft
    TabOrder = 0
    OnChange = OrvAppTreeViewChange
    OnCollapsing = OrvAppTreeViewCollapsing
    OnExpanding = OrvAppTreeViewExpanding
  end
  object Splitter1: TSplitter
    Left = 280
    Top = 0
    Width = 4
    Height = 480
  end
  object Panel2: TPanel
    Left = 284
    Top = 0
    Width = 476
    Height = 22
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 1
    object OrvAppPath: TLabel
      Left = 0
      Top = 0
      Width = 476
      Height = 22
      Align = alClient
      AutoSize = False
      Layout = tlCenter
    end
  end
  object PageControl3: TPageControl
    Left = 284
    Top = 22
    Width = 476
    Height = 458
    ActivePage = TabSheet2
    Align = alClient
    TabOrder = 2
    object TabSheet2: TTabSheet
      Caption = 'Свойства'
      object PropGrid: TStringGrid
        Left = 0
        Top = 0
        Width = 468
        Height = 430
        Align = alClient
        ColCount = 2
        DefaultColWidth = 150
        DefaultRowHeight = 18
        FixedRows = 0
        RowCount = 1
        Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goEditing]
        TabOrder = 0
        OnGetEditText = PropGridGetEditText
        OnKeyDown = PropGridKeyDown
        OnSetEditText = PropGridSetEditText
      end
    end
    object TabSheet4: TTabSheet
      Caption = 'Методы'
      object MethodGrid: TStringGrid
        Left = 0
        Top = 0
        Width = 468
        Height = 430
        Align = alClient
        ColCount = 2
        DefaultColWidth = 150
        DefaultRowHeight = 18
        FixedRows = 0
        RowCount = 1
        Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing]
        TabOrder = 0
      end
    end
    object TabSheet5: TTabSheet
      Caption = 'Прочее'
      object UnknownGrid: TStringGrid
        Left = 0
        Top = 0
        Width = 468
        Height = 430
        Align = alClient
        ColCount = 2
        DefaultColWidth = 150
        DefaultRowHeight = 18
        FixedRows = 0
        RowCount = 1
        Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing]
        TabOrder = 0
        OnDblClick = UnknownGridDblClick
        OnKeyDown = UnknownGridKeyDown
      end
    end
    object TabSheet6: TTabSheet
      Caption = 'Запись'
      object ScriptMemo: TMemo
        Left = 0
        Top = 0
        Width = 468
        Height = 430
        Align = alClient
        ScrollBars = ssBoth
        TabOrder = 0
      end
    end
  end
end
