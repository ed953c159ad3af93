inherited ActionDM: TActionDM
  object ActionList: TActionList
  end
end
