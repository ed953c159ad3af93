inherited CalendarForm: TCalendarForm
  BorderIcons = [biMaximize]
  BorderStyle = bsSizeable
  Caption = 'Календарь'
  ClientHeight = 220
  ClientWidth = 220
  OnShow = FormShow
  inherited ButtomPanel: TPanel
    Top = 183
    Width = 220
    object OkBtn: TAlignedBitBtn
      Left = 6
      Top = 6
      Width = 75
      Height = 25
      Align = alLeft
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 0
      OnClick = OkBtnClick
    end
    object CancelBtn: TAlignedBitBtn
      Left = 139
      Top = 6
      Width = 75
      Height = 25
      Align = alRight
      Cancel = True
      Caption = 'Отмена'
      ModalResult = 2
      TabOrder = 1
    end
  end
  inherited ClientPanel: TPanel
    Width = 220
    Height = 183
    object MonthCalendar: TMonthCalendar
      Left = 0
      Top = 0
      Width = 220
      Height = 183
      Align = alClient
      TabOrder = 0
      OnDblClick = MonthCalendarDblClick
    end
  end
end
