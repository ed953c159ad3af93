/*
 * Turns a registry list into text that tests can compare. FieldText flattens one field description
 * into a '|'-joined line, and Seen collects, for one TWay, what that way into the list reports,
 * one entry per line. Tests compare these strings rather than the objects, so a changed property
 * or a changed item order shows up as a text difference. RegistryDemoTest calls Reset before and
 * after each test, and on teardown it also sets both registry switches back to true.
 */
#pragma once
// What the metadata tests compare of a list of the registry: its fields' every property, and
// what each way into the list (its fields, a component by name, its components, its info
// interface, the links into it, its component text) sees.
#include "core/root_environment.h"
#include "db/connections.h"
#include "db/description_table.h"
#include "db/list_links.h"
#include "db/list_views.h"
#include "db/metadata_registry.h"
#include "platform/classes/writer.h"
#include "support/demo_db.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace registryviews {

// Packs a boolean into one character so several flags share one column; for example ReadOnly on
// and the other four off gives "10000".
inline QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The default view and the link are dereferenced without a check, so the field description must
// have both. Only the companion and the next and prior link descriptions may be null, and each of
// those prints as "-".
inline QString FieldText(TPropDesc* p) {
  TFieldView* v = p->GetDefaultView();
  TLinkDesc* k = p->Link();
  auto name = [](TLinkedPropDesc* d) { return d != nullptr ? d->GetName() : QStringLiteral("-"); };
  TComponent* c = p->Companion();
  // The order of the entries is the column order of the text, so reordering them changes every
  // string the tests compare.
  QStringList t{p->GetName(),
                p->Caption(),
                p->DisplayLabel(),
                p->FieldHint(),
                p->DisplayFormat,
                p->EditFormat(),
                Flag(p->ReadOnly) + Flag(p->Search) + Flag(p->Required) + Flag(p->CustomField) +
                    Flag(p->ImageDisplay),
                QString::number(p->Role),
                p->SelfFieldName,
                p->ParentFieldName(),
                p->ParamName(),
                p->DefaultValue,
                p->PropertyName(),
                p->StyleNames[0] + p->StyleNames[1] + p->StyleNames[2] + p->StyleNames[3],
                QString::number(v->GetIndex()) + Flag(v->Visible()) + Flag(v->PropertyVisible()),
                QString::number(v->DisplayWidth()),
                c != nullptr ? c->Name() + QString::number(c->Tag()) : QStringLiteral("-"),
                k->ListID(),
                k->ListIDChain(),
                k->LinkID(),
                k->LinkIDChain(),
                k->KeyFields(),
                k->LookupKeyFields(),
                k->ListIDFieldName(),
                k->DisplayFieldNames(),
                name(k->NextPropDesc()),
                name(k->PriorPropDesc())};
  return t.join(QLatin1Char('|'));
}

// What one way into a list sees of its fields.
enum TWay { wProps, wFindComponent, wComponents, wListInfo, wLinksIn, wComponentText, wWays };

// names is read only by wFindComponent, and every other way ignores it; wWays adds nothing and so
// gives an empty string.
inline QString Seen(TListDesc* list, TWay way, const QStringList& names) {
  QStringList out;
  switch (way) {
    case wProps:
      for (int i = 0; i < list->Props()->Count(); ++i) out << FieldText(list->Props()->GetItem(i));
      // After the field lines comes one more line naming the list-ID property, but only when one
      // is set.
      if (TPropDesc* id = list->Props()->ListIDProp) out << QStringLiteral("listid ") + id->GetName();
      break;
    case wFindComponent:
      for (const QString& n : names) {
        TComponent* c = list->Companion()->FindComponent(n);
        out << (c != nullptr ? c->Name() + QLatin1Char(' ') + c->ClassName() : QStringLiteral("-"));
      }
      break;
    case wComponents:
      for (int i = 0; i < list->Companion()->ComponentCount(); ++i)
        out << list->Companion()->Components(i)->Name();
      break;
    case wListInfo: {
      // The list is read through its IListDescInfo interface, so this way sees what the interface
      // reports rather than what Props() holds.
      IListDescInfo* info = list;
      out << QString::number(info->PropCount());
      // The count line comes first, then one display name per property in the interface's order.
      for (int i = 0; i < info->PropCount(); ++i)
        out << dynamic_cast<IPropDescInfo*>(info->GetPropInfo(i))->GetDisplayName();
      break;
    }
    case wLinksIn:
      for (int i = 0; i < list->Links()->Count(); ++i) {
        TLinkDesc* k = list->Links()->GetItem(i);
        // Each incoming link prints as source list, dot, source field, then the link's ID chain.
        out << k->SourceListDesc()->GetName() + QLatin1Char('.') + k->SourceFieldName() +
                   QLatin1Char(' ') + k->LinkIDChain();
      }
      break;
    case wComponentText: out << WriteComponentText(list->Companion()); break;
    case wWays: break;
  }
  return out.join(QLatin1Char('\n'));
}

// A test on the demo's copy that starts and ends without a registry, aliases or server kind,
// the registry's switches as they were.
class RegistryDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test before Reset when no demo database is available.
    ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
    Reset();
  }
  void TearDown() override {
    Reset();
    // Both switches go back to true after Reset, so a test that turns either one off leaves
    // nothing behind for the next test.
    TOrvDescList::KeepingPropRows() = true;
    TDescTable::ReadsThroughCopy() = true;
  }
  static void Reset() {
    orvdblists::FreeDescList();
    orvdb::ResetState();
    orvcls::DBKind = 0;
  }
};

}  // namespace registryviews
