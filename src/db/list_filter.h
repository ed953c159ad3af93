#pragma once
// The filter of one list: the text in force and where it applies. A list whose call takes a
// FILTER parameter is filtered by its procedure (the parameter holds the text and travels
// with the call); any other list filters its rows itself (the dataset's own filter). This is
// the one place that decides between the two: the search grid, the list's open and
// refresh, its call text and the screens ask it. Each list control owns the filter of its
// dataset (ListFilterOf finds it).
//
// It also keeps the caption: the display text of the search in force, which the list's
// filter group box shows after its title.
#include <QtCore/QString>

#include <memory>

class IDataParam;
class TDataSet;
class TParam;

enum class TFilterPlace { Server, Local };

class TListFilter {
 public:
  explicit TListFilter(TDataSet* dataSet) : dataSet_(dataSet) {}

  TDataSet* DataSet() const { return dataSet_; }
  // Server while the dataset's call has a FILTER parameter, else Local.
  TFilterPlace Place() const;
  bool OnServer() const { return Place() == TFilterPlace::Server; }
  // The filter in force: FILTER's text on the server; locally the dataset's own filter while
  // it filters, else empty.
  QString Text() const;
  // FILTER's value as text; empty without the parameter, for null and for unassigned.
  QString ServerText() const;

  // Puts a search's filter in force; false when it was in force already. On the server an
  // empty text (or one sorting at or below a blank) makes FILTER null, any other becomes its
  // string value, and the rows are read again (caches cleared, refreshed on the same record,
  // hidden field views shown). Locally "%" patterns are written "*" and the dataset filters
  // by the text, or stops filtering for an empty one.
  bool Apply(QString filter);
  // Ends the search without reading the rows again: FILTER unassigned, or the local filter
  // off.
  void Drop();

  // The display text of the search in force; empty while FILTER is (a search can end
  // without the search form: a panel script emptying FILTER for another item).
  QString Caption() const;
  void SetCaption(const QString& text) { caption_ = text; }

  // The open of the list. BeginOpen takes the text of the FILTER the call sends (nullptr:
  // none). TakeSearch puts the list's current saved search in its place: FILTER's value when
  // the open still sends it (an Oracle two-step read spends it on its where clause first:
  // SpendOnWhere), else the dataset's own filter; the search's text becomes the caption.
  void BeginOpen(TParam* sent);
  void SpendOnWhere() { sent_ = nullptr; }
  void TakeSearch(const QString& search);
  // The filter text of the last open: what the statement's where clause takes on Oracle.
  const QString& OpenText() const { return openText_; }

 private:
  std::shared_ptr<IDataParam> Param() const;
  TDataSet* dataSet_;
  QString caption_;
  QString openText_;
  TParam* sent_ = nullptr;
};

namespace orvdblists {
// The filter owned by the dataset's list control; nullptr for a dataset without one.
TListFilter* ListFilterOf(TDataSet* dataSet);
}  // namespace orvdblists
