object OpForm: TOpForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Параметры'
  ClientHeight = 420
  ClientWidth = 400
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object AutosaveGB: TGroupBox
    Left = 8
    Top = 8
    Width = 384
    Height = 112
    TabOrder = 0
    object AutosaveCB: TCheckBox
      Left = 12
      Top = 20
      Width = 240
      Height = 17
      Caption = 'Всегда сохранять транзакцию'
      TabOrder = 0
    end
    object AutosaveConfirmCB: TCheckBox
      Left = 12
      Top = 44
      Width = 240
      Height = 17
      Caption = 'Сохранять с подтверждением'
      TabOrder = 1
    end
    object AutosaveRG: TRadioGroup
      Left = 260
      Top = 8
      Width = 116
      Height = 100
      Caption = 'Сохранять:'
      Items.Strings = (
        'Вручную'
        '1 мин'
        '5 мин'
        '10 мин'
        '30 мин'
        '1 час')
      TabOrder = 2
    end
  end
  object RefreshTreeGB: TGroupBox
    Left = 8
    Top = 128
    Width = 384
    Height = 112
    TabOrder = 0
    object RefreshTreeCB: TCheckBox
      Left = 12
      Top = 20
      Width = 240
      Height = 17
      Caption = 'Обновлять дерево при сохранении'
      TabOrder = 0
    end
    object RefreshTreeRG: TRadioGroup
      Left = 260
      Top = 8
      Width = 116
      Height = 100
      Caption = 'Обновлять дерево:'
      Items.Strings = (
        'Вручную'
        '1 мин'
        '5 мин'
        '10 мин'
        '30 мин'
        '1 час')
      TabOrder = 2
    end
  end
  object RefreshLookupsGB: TGroupBox
    Left = 8
    Top = 248
    Width = 384
    Height = 112
    TabOrder = 0
    object RefreshLookupsCB: TCheckBox
      Left = 12
      Top = 20
      Width = 240
      Height = 17
      Caption = 'Обновлять справочники при сохранении'
      TabOrder = 0
    end
    object RefreshLookupsRG: TRadioGroup
      Left = 260
      Top = 8
      Width = 116
      Height = 100
      Caption = 'Обновлять справочники:'
      Items.Strings = (
        'Вручную'
        '1 мин'
        '5 мин'
        '10 мин'
        '30 мин'
        '1 час')
      TabOrder = 2
    end
  end
  object OkBtn: TAlignedBitBtn
    Left = 216
    Top = 380
    Width = 80
    Height = 25
    Caption = 'OK'
    ModalResult = 1
    TabOrder = 3
    OnClick = OkBtnClick
  end
  object CancelBtn: TAlignedBitBtn
    Left = 308
    Top = 380
    Width = 80
    Height = 25
    Caption = 'Отмена'
    ModalResult = 2
    TabOrder = 4
    OnClick = CancelBtnClick
  end
  object AutosaveTimer: TTimer
    Enabled = False
    OnTimer = AutosaveTimerTimer
  end
  object RefreshTreeTimer: TTimer
    Enabled = False
    OnTimer = RefreshTreeTimerTimer
  end
  object RefreshLookupsTimer: TTimer
    Enabled = False
    OnTimer = RefreshLookupsTimerTimer
  end
end
