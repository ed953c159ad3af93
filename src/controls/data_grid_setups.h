#pragma once
// Per-user grid setups: the views of a list stored in the database from view 2 on, loaded
// once per list and login, and the one that applies to a grid chosen by the setup's
// conditions (the grid's tag, a user condition, the owner of the data source, the client
// form's panel script, base item and item).
#include <QtCore/QString>

class TComponent;
class TDataSource;
class TGridSetup;
class TListDesc;
class TListDescView;

namespace orvgridsetups {

// Condition type ids of a stored setup.
enum : int {
  ctSetupTag = -45160,
  ctUser = -45150,
  ctSourceOwner = -45140,
  ctPanelScript = -45130,
  ctBaseItem = -45120,
  ctItem = -45110,
};

// Reads the list's stored setups into its views (once per list and login). A stored field
// the list no longer has, and a width that is not a column width, are passed over.
void LoadSetups(TListDesc* list);
// Whether the view shows any field; a stored setup that shows none leaves the grid to the
// list's own layout.
bool NamesFields(TListDescView* view);
// Forgets which lists were loaded (or that one list was): the next choice reads them again.
void ForgetLoaded();
void ForgetLoaded(TListDesc* list);
// The first stored setup whose conditions all hold for the grid, or nullptr. A record
// grid (flipped) takes only setups with a user condition.
TGridSetup* ChooseSetup(TDataSource* source, TComponent* grid, int tag, bool flipped);
// The list name as a quoted SQL literal (apostrophes doubled).
QString QuotedListName(const QString& name);
// Writes the view as the user's own stored setup of the list (the one it came from when
// that is the user's, else a new one) and answers its id.
int StoreSetup(TListDesc* list, TGridSetup* view);
// Drops the user's own stored setup; false when the setup is not the user's.
bool DropSetup(int setupID);
// The texts the store procedure takes: "type id=value" lines, and
// "field,index,visible,visible on the card,width" lines.
QString ConditionLines(TGridSetup* view);
QString FieldLines(TListDescView* view);

}  // namespace orvgridsetups
