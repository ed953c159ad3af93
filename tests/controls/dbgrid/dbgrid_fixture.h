#pragma once
// The data grid over a list of the demo installation: the demo connection as user orv, the
// registry read as a login reads it, a list dataset bound to its list with a data source (its
// lookup columns made as the client makes them), and a grid of a fixed client size over it.
// GridOver makes a grid for any dataset.
#include "controls/data_grid.h"
#include "core/root_environment.h"
#include "db/access_registry.h"

#include "platform/data/dbdriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

class TDataSource;
class TOrvDataSource;
class TOrvZeosSPList;
class TZConnection;

namespace dbgridtest {

// A grid of 640 x 400 client pixels over the data source (two-phase construction done).
template <class G = TFDBGrid>
G* GridOver(TComponent* owner, TDataSource* source) {
  auto* grid = new G(owner);
  grid->AfterConstruction();
  grid->SetViewportSize(640, 400);
  grid->SetDataSource(source);
  return grid;
}

// Keeps the list positions the grid asks the dataset for (its rows while painting).
class TReadingGrid : public TFDBGrid {
 public:
  using TFDBGrid::TFDBGrid;
  void MoveToRecord(int index) override {
    Reads.insert(DataLink()->FirstRecord() + index);
    TFDBGrid::MoveToRecord(index);
  }
  std::set<int> Reads;
};
// An access registry without entries for the time it lives: the access walk runs (and
// chooses the grid's setup) and denies nothing.
class TNoAccessEntries : public IAccessChecker {
 public:
  TNoAccessEntries() { orvaccessutils::SetAccessChecker(this); }
  ~TNoAccessEntries() override { orvaccessutils::SetAccessChecker(nullptr); }
  IAccessObjects* GetAccessObjects() override { return &access_; }

 private:
  TOrvAccessObjects access_;
};

// A superuser session outside the client's transactions.
std::unique_ptr<DbConnection> Observer();
QString Scalar(DbConnection& c, const QString& sql);

class DemoList : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Logs in again as that user (orv at the start): a fresh registry, nothing open.
  void Login(const QString& user);
  // Opens the list (listId), with its data source and a grid over it.
  void Open(const QString& listId);

  // The environment the lookup columns find their datasets' factory in.
  std::unique_ptr<TRootEnvScope> env;
  std::unique_ptr<TComponent> owner;
  TZConnection* connection = nullptr;
  TOrvZeosSPList* list = nullptr;
  TOrvDataSource* source = nullptr;
  TReadingGrid* grid = nullptr;
};

}  // namespace dbgridtest
