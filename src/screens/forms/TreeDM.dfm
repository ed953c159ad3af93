inherited TreeDM: TTreeDM
  inherited ActionList: TActionList
    inherited ViewClientAction: TAction
      Checked = True
    end
  end
  object RootDS: TOrvDataSource
  end
  object PathDS: TOrvDataSource
  end
  object NodesDS: TOrvDataSource
  end
end
