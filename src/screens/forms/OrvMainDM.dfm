object OrvMainDM: TOrvMainDM
  OldCreateOrder = False
  Height = 120
  Width = 200
  object ImageList: TImageList
  end
  object SmallImageList: TImageList
  end
  object TreeImageList: TImageList
  end
end
