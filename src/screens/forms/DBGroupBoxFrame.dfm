inherited DBGroupBoxFrame: TDBGroupBoxFrame
  inherited GroupBox: TOrvFilterGroupBox
    Caption = '&'
  end
end
