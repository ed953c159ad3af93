#pragma once
// The lookup selection of a report dialog cell: the select form over a metadata list, shown
// from its start module's one-shot timer. The dialog window polls it until the form is gone
// and then reads the chosen record's fields.
#include <QtCore/QString>

#include <memory>

class TComponent;
class TDataSet;
class TSelectFormStartDM;

// What the dialog's completion asks of a selection, whatever shows it.
class IDlgSelectObject {
 public:
  virtual ~IDlgSelectObject() = default;
  // ended: the selection window is gone; chosen: a record was picked in it.
  virtual void IsSelectEnded(bool& chosen, bool& ended) = 0;
  // A field of the chosen record as text; empty when the list has no such field.
  virtual QString ObjFieldAsString(const QString& field) = 0;
};

class TDlgLookupSelection : public IDlgSelectObject {
 public:
  // Opens the list (params: its parameter text, empty for the list's own) and starts the
  // select form; nullptr with the reason in error when the list is unknown or fails to open.
  static std::unique_ptr<TDlgLookupSelection> Start(const QString& listId, const QString& params,
                                                    const QString& caption, QString& error);
  ~TDlgLookupSelection() override;

  void IsSelectEnded(bool& chosen, bool& ended) override;
  QString ObjFieldAsString(const QString& field) override;
  // The list's key field names (";"-separated).
  QString KeyFields() const;
  TSelectFormStartDM* Starter() const { return start_; }
  TDataSet* List() const { return list_; }

 private:
  TDlgLookupSelection() = default;
  TComponent* holder_ = nullptr;  // owns the list, its source and the start module
  TDataSet* list_ = nullptr;
  TSelectFormStartDM* start_ = nullptr;
};
