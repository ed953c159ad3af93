#pragma once
// The setup tables LISTS and LISTFLD: read as their SETUP_..._V views where the server has
// them, and handed to the metadata registry as soon as they are open (then the registry
// resolves the links).
#include "db/description_table.h"

class TOrvDescTable : public TDescTable {
  ORV_CLASS(TOrvDescTable, TDescTable)
  using TCreateArg = TComponent;
  explicit TOrvDescTable(TComponent* owner) : TDescTable(owner) {}
  virtual void LoadDescs() {}
  // Sends this table's statement ahead of its opening, which then takes the rows: the server
  // reads them while the program does other work. Nothing is sent where the opening would
  // not take them.
  void SendAhead();
  // Sent ahead once this table is open, before its rows are loaded.
  TOrvDescTable* Next = nullptr;

 protected:
  void DoBeforeOpen() override;
  void DoAfterOpen() override;

 private:
  // Oracle and PostgreSQL read the view always; MS SQL Server when SP_TABLES finds it.
  void UseView();
};

class TOrvListsTable : public TOrvDescTable {
  ORV_CLASS(TOrvListsTable, TOrvDescTable)
  using TCreateArg = TComponent;
  explicit TOrvListsTable(TComponent* owner) : TOrvDescTable(owner) {}
  void LoadDescs() override;
};

class TOrvListFieldsTable : public TOrvDescTable {
  ORV_CLASS(TOrvListFieldsTable, TOrvDescTable)
  using TCreateArg = TComponent;
  explicit TOrvListFieldsTable(TComponent* owner) : TOrvDescTable(owner) {}
  void LoadDescs() override;
  // The registry keeps the rows read: a copy of them, or, for a table that is closed right
  // after the load (the settings load), the rows themselves, leaving the table empty.
  bool HandRowsOver = false;
};

namespace orvlib04 {
// "EXEC SP_TABLES 'SETUP_<table>_V','dbo',NULL,"'VIEW'"".
QString ViewQueryText(const QString& tableName);
}  // namespace orvlib04
