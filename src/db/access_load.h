#pragma once
// Filling the access registry with the rights of the user who logged in: one entry per row
// of the installation's list "доступ_элементы" (FORMID, TYPEID, ALLOWED, ID, PARENTID, OBJID,
// NAME), in the list's order.
class TComponent;
class TOrvAccessObjects;

namespace orvaccessload {

// The list id the entries come from.
extern const char* const kEntriesListID;

// Replaces the registry's entries with the list's rows, read through a list dataset owned by
// owner for the time of the load. An installation without the list gets no entries; a list
// that fails to open leaves the registry empty and raises, so that the caller can refuse
// the login rather than let the user in without the rights that restrict them.
void LoadAccessEntries(TOrvAccessObjects* registry, TComponent* owner);

}  // namespace orvaccessload
