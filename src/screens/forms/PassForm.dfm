inherited PassForm: TPassForm
  BorderStyle = bsDialog
  Caption = 'Идентификация пользователя'
  ClientHeight = 232
  ClientWidth = 470
  Position = poScreenCenter
  OnClose = FormClose
  PixelsPerInch = 96
  TextHeight = 13
  object PassPanel: TPanel
    Left = 0
    Top = 0
    Width = 470
    Height = 232
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 0
    object TopPanel: TPanel
      Left = 0
      Top = 0
      Width = 470
      Height = 48
      Align = alTop
      BevelOuter = bvLowered
      Color = clWhite
      TabOrder = 0
      object Image1: TImage
        Left = 8
        Top = 8
        Width = 32
        Height = 32
      end
      object TitleLabel: TLabel
        Left = 52
        Top = 14
        Width = 300
        Height = 20
        Caption = 'ORV: вход в систему'
        Font.Height = -16
        Font.Style = [fsBold]
      end
    end
    object HintLabel: TLabel
      Left = 12
      Top = 60
      Width = 446
      Height = 13
      Caption = 'Для начала работы с компонентами введите имя, фамилию и пароль'
    end
    object UserLabel: TLabel
      Left = 16
      Top = 92
      Width = 90
      Height = 13
      Caption = 'Пользователь:'
    end
    object PasswordLabel: TLabel
      Left = 16
      Top = 124
      Width = 90
      Height = 13
      Caption = 'Пароль:'
    end
    object UserNameComboBox: TComboBox
      Left = 120
      Top = 88
      Width = 334
      Height = 21
      TabOrder = 1
      Text = 'orv'
    end
    object PasswordEdit: TEdit
      Left = 120
      Top = 120
      Width = 334
      Height = 21
      PasswordChar = '*'
      TabOrder = 2
    end
    object ChangePassword: TCheckBox
      Left = 120
      Top = 150
      Width = 200
      Height = 17
      Caption = '- сменить пароль'
      TabOrder = 3
      Visible = False
    end
    object BottomPanel: TPanel
      Left = 0
      Top = 188
      Width = 470
      Height = 44
      Align = alBottom
      BevelOuter = bvNone
      TabOrder = 4
      object OKBtn: TButton
        Left = 282
        Top = 10
        Width = 80
        Height = 25
        Caption = 'OK'
        Default = True
        TabOrder = 0
        OnClick = OKBtnClick
      end
      object CancelBtn: TButton
        Left = 374
        Top = 10
        Width = 80
        Height = 25
        Cancel = True
        Caption = 'Отмена'
        TabOrder = 1
        OnClick = CancelBtnClick
      end
    end
  end
end
