#pragma once
// Helpers shared by the sources of the symbol model.
#include "platform/rtl/variant.h"

#include <QtCore/QString>

#include <initializer_list>

namespace orvcodeh {

// The program's error text from texts: ' ... "a" ... "b"'.
QString ErrorText(std::initializer_list<QString> texts);

// Raises the error of a member used on no object, naming the member.
[[noreturn]] void RaiseNilObject(const QString& member);

}  // namespace orvcodeh

class TComponent;
class TRootCls;
class TObject;
class TValueItem;
class TArrayItem;

namespace orvcodeh {

// A write through a property that cannot write on the class the script was compiled against
// (a dataset typed TDataSet, whose DataSource is read-only there): it goes to the writable
// property of that name on the object's own class, or raises the property's read-only
// error. Dropping it would look like success.
void WriteElsewhere(const TValueItem* item, TObject* slf, const Variant& value);
void WriteElsewhere(const TArrayItem* item, TObject* slf, const VariantArgs& indexes,
                    const Variant& value);

// Symbol changes to what owner owns (the formula cache's entries) concern nobody else and
// start no new generation; nullptr ends that.
void SetPrivateSymbols(const TComponent* owner);

// The registry being made or in use, and nullptr when it goes; lookups ask it about site classes.
void SetLiveRegistry(const TRootCls* root);

// Create or CreateNew, in any letter case: the names of creation entries.
bool IsCreationName(const QString& name);

// While one lives, symbol changes start no new generation: a formula entry taking its own
// members with it as it is freed.
struct TQuietSymbols {
  TQuietSymbols();
  ~TQuietSymbols();
  TQuietSymbols(const TQuietSymbols&) = delete;
  TQuietSymbols& operator=(const TQuietSymbols&) = delete;
};

// True while start-up registration is held back (see DeferRegistration): every read or change
// of the symbols and the class table runs it first.
extern bool gRegistrationHeld;
void RunPendingRegistration();
inline void RegistrationReady() {
  if (gRegistrationHeld) RunPendingRegistration();
}

// How many lookups have gone on to the names of owned components, which can change without
// the symbols hearing of it: code compiled with such a lookup is not kept. Counted only while
// a watch lives (the walk costs every lookup otherwise).
quint64 TreeLookups();
struct TTreeLookupWatch {
  TTreeLookupWatch();
  ~TTreeLookupWatch();
  TTreeLookupWatch(const TTreeLookupWatch&) = delete;
  TTreeLookupWatch& operator=(const TTreeLookupWatch&) = delete;
};

}  // namespace orvcodeh
