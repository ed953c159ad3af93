inherited WizForm: TWizForm
  BorderIcons = [biSystemMenu, biMaximize]
  BorderStyle = bsSizeable
  Caption = 'WizForm'
  ClientHeight = 480
  ClientWidth = 800
  Color = 15138790
  OnClose = FormClose
  OnDestroy = FormDestroy
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  inherited ButtomPanel: TPanel
    Top = 400
    Width = 800
    Height = 80
    object WizShape1: TShape
      Left = 782
      Top = 6
      Width = 12
      Height = 68
      Align = alRight
      Brush.Style = bsClear
      Pen.Style = psClear
      Visible = False
    end
    object CancelSpeedBtn: TSpeedButton
      Left = 702
      Top = 6
      Width = 80
      Height = 68
      Action = WizCancelAction
      Align = alRight
      Layout = blGlyphRight
      ShowHint = True
    end
    object WizShape2: TShape
      Left = 690
      Top = 6
      Width = 12
      Height = 68
      Align = alRight
      Brush.Style = bsClear
      Pen.Style = psClear
      Visible = False
    end
    object OkSpeedBtn: TSpeedButton
      Left = 602
      Top = 6
      Width = 88
      Height = 68
      Action = WizNextAction
      Align = alRight
      Layout = blGlyphRight
      ShowHint = True
    end
    object WizShape3: TShape
      Left = 590
      Top = 6
      Width = 12
      Height = 68
      Align = alRight
      Brush.Style = bsClear
      Pen.Style = psClear
      Visible = False
    end
    object BackBtn: TSpeedButton
      Left = 502
      Top = 6
      Width = 88
      Height = 68
      Action = WizBackAction
      Align = alRight
      ShowHint = True
    end
    object WizShape4: TShape
      Left = 490
      Top = 6
      Width = 12
      Height = 68
      Align = alRight
      Brush.Style = bsClear
      Pen.Style = psClear
      Visible = False
    end
    object SelectBtn: TSpeedButton
      Left = 402
      Top = 6
      Width = 88
      Height = 68
      Action = SelectAction
      Align = alRight
      ShowHint = True
    end
  end
  inherited ClientPanel: TPanel
    Width = 800
    Height = 400
    Color = 15780518
  end
  inherited ActionList: TActionList
    object WizBackAction: TAction
      Category = 'Операции'
      Caption = 'Назад'
      Hint = 'Вернуться назад'
      OnExecute = WizBackMIClick
    end
    object WizNextAction: TAction
      Category = 'Операции'
      Caption = 'Далее'
      Hint = 'Далее >> (Ctrl+Enter)'
      OnExecute = WizNextMIClick
    end
    object WizCancelAction: TAction
      Category = 'Операции'
      Caption = 'Выход'
      Hint = 'Выход (Ctrl+F4)'
      OnExecute = WizCancelMIClick
    end
    object WizAction: TAction
      Caption = 'WizAction'
      OnExecute = WizActionExecute
    end
  end
  inherited RootPopupMenu: TPopupMenu
    object WizCommitMI: TMenuItem
      Caption = 'Сохранить'
      GroupIndex = 1
    end
    object WizRollbackMI: TMenuItem
      Caption = 'Отменить'
      GroupIndex = 1
    end
    object WizCommitDivMI: TMenuItem
      Caption = '-'
      GroupIndex = 1
    end
  end
end
