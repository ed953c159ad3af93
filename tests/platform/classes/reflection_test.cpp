/*
 * Checks the reflection layer over published classes: the property list and its order, each
 * property's kind and type name, reading and writing properties by name with range and kind
 * checks, stored and default values, methods, fields and interfaces, events as method pairs and
 * Variant tokens, and the class registry. Most tests go through TSample, whose published
 * properties cover each kind once. Event tokens must stay valid only while both the code and the
 * object they name exist. The registry is filled by RegisterClasses before it is searched, and a
 * class reference creates instances with a component as owner.
 */
#include "fixture.h"

#include <gtest/gtest.h>

namespace {

// Names come in GetPropList order, which the first test checks.
QStringList Names(TClass cls) {
  QStringList names;
  for (const TPropInfo* p : GetPropList(cls)) names << p->Name;
  return names;
}

TEST(Reflection, PropertiesInDeclarationOrderWithInheritedFirst) {
  EXPECT_EQ(Names(TSample::StaticClass()),
            QStringList({"Name", "Tag", "Count", "Shape", "Shapes", "Flag", "Letter", "Ratio",
                         "When", "Caption", "Value", "Big", "Link", "Service", "OnPing", "Twice"}));
  EXPECT_EQ(TSample::StaticClass()->ClassParent(), TComponent::StaticClass());
  TSample s(nullptr);
  EXPECT_EQ(s.ClassName(), "TSample");
  EXPECT_TRUE(s.InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(TComponent::StaticClass()->InheritsFrom(TSample::StaticClass()));
}

TEST(Reflection, KindsAndTypeNames) {
  struct Case {
    const char* prop;
    TTypeKind kind;
    const char* type;
  };
  // Tag, inherited from TComponent, is listed last to show that it is Int64 like Big.
  const Case cases[] = {{"Count", tkInteger, "Integer"},      {"Shape", tkEnumeration, "TShape"},
                        {"Shapes", tkSet, "TShapes"},         {"Flag", tkBool, "Boolean"},
                        {"Letter", tkWChar, "WideChar"},      {"Ratio", tkFloat, "Double"},
                        {"When", tkFloat, "TDateTime"},       {"Caption", tkAString, "AnsiString"},
                        {"Value", tkVariant, "Variant"},      {"Big", tkInt64, "Int64"},
                        {"Link", tkClass, "TComponent"},      {"Service", tkInterface, "ISample"},
                        {"OnPing", tkMethod, "TNotifyEvent"}, {"Tag", tkInt64, "Int64"}};
  for (const Case& c : cases) {
    const TPropInfo* p = GetPropInfo(TSample::StaticClass(), c.prop);
    ASSERT_NE(p, nullptr) << c.prop;
    EXPECT_EQ(p->Kind(), c.kind) << c.prop;
    EXPECT_EQ(p->PropType->Name, c.type) << c.prop;
  }
  const TTypeInfo* ev = GetPropInfo(TSample::StaticClass(), "OnPing")->PropType;
  // OnPing's type describes a procedure taking one Sender of type TObject.
  ASSERT_EQ(ev->Params.size(), 1u);
  EXPECT_EQ(ev->Params[0].Name, "Sender");
  EXPECT_EQ(ev->Params[0].TypeName, "TObject");
  EXPECT_EQ(ev->MethodKind, mkProcedure);
  EXPECT_EQ(GetPropInfo(TSample::StaticClass(), "Shape")->PropType->EnumNames,
            QStringList({"shNone", "shCircle", "shSquare"}));
}

TEST(Reflection, ReadAndWriteEveryKindByName) {
  TSample s(nullptr);
  TComponent other(nullptr);
  // Lower case on purpose: property names and enumeration names are matched ignoring case.
  SetOrdProp(&s, "count", 7);
  SetEnumProp(&s, "Shape", "shsquare");
  // Sets are written with brackets and spaces; reading them back gives the names comma-separated
  // without either, as checked below.
  SetSetProp(&s, GetPropInfo(&s, "Shapes"), "[shCircle, shSquare]");
  SetOrdProp(&s, "Flag", 1);
  SetPropValue(&s, "Letter", Variant(QStringLiteral("Ж")));
  SetFloatProp(&s, "Ratio", 2.5);
  SetStrProp(&s, "Caption", QStringLiteral("Привет"));
  SetVariantProp(&s, "Value", Variant(12));
  SetInt64Prop(&s, "Big", qint64(1) << 40);
  SetObjectProp(&s, "Link", &other);
  SetInterfaceProp(&s, "Service", static_cast<ISample*>(&s));

  EXPECT_EQ(s.Count, 7);
  EXPECT_EQ(s.Shape, shSquare);
  EXPECT_EQ(GetEnumProp(&s, "Shape"), "shSquare");
  // shNone, shCircle and shSquare have ordinals 0, 1 and 2, so the set is bit 1 plus bit 2: 2 + 4
  // = 6.
  EXPECT_EQ(GetOrdProp(&s, "Shapes"), 6);  // bits of shCircle and shSquare
  EXPECT_EQ(GetSetProp(&s, GetPropInfo(&s, "Shapes")), "shCircle,shSquare");
  EXPECT_TRUE(s.Flag);
  EXPECT_EQ(s.Letter, QChar(0x416));
  EXPECT_EQ(GetFloatProp(&s, "Ratio"), 2.5);
  EXPECT_EQ(GetStrProp(&s, "Caption"), "Привет");
  EXPECT_EQ(GetVariantProp(&s, "Value").ToInt(), 12);
  EXPECT_EQ(GetInt64Prop(&s, "Big"), qint64(1) << 40);
  EXPECT_EQ(GetObjectProp(&s, "Link"), &other);
  EXPECT_EQ(GetObjectProp(&s, "Link", TSample::StaticClass()), nullptr);  // not a TSample
  EXPECT_EQ(s.Service, static_cast<ISample*>(&s));
  // Twice has no setter here, only a value of 14 read back with Count at 7.
  EXPECT_EQ(GetOrdProp(&s, "Twice"), 14);
  // Scripts see ordinals and handles as Int64 Variants.
  EXPECT_EQ(GetPropValue(&s, "Link").ToObject(), &other);
  // shSquare has ordinal 2.
  EXPECT_EQ(GetPropValue(&s, "Shape").ToInt(), 2);
}

TEST(Reflection, ErrorsNameThePropertyAndRejectBadValues) {
  TSample s(nullptr);
  TComponent other(nullptr);
  try {
    // Reading a property that does not exist must throw, with its name in the message.
    GetOrdProp(&s, "NoSuchThing");
    FAIL();
  } catch (const EPropertyError& e) {
    EXPECT_TRUE(e.Message().contains("NoSuchThing")) << e.Message().toStdString();
  }
  EXPECT_THROW(SetOrdProp(&s, "Twice", 1), EPropertyError);             // read-only
  // Ordinal 3 is past the three enumeration values.
  EXPECT_THROW(SetOrdProp(&s, "Shape", 3), ERangeError);                // outside the enumeration
  // 2 to the 33rd does not fit a 32-bit Integer.
  EXPECT_THROW(SetOrdProp(&s, "Count", qint64(1) << 33), ERangeError);  // beyond Integer
  EXPECT_THROW(SetEnumProp(&s, "Shape", "shTriangle"), EPropertyConvertError);
  EXPECT_THROW(GetStrProp(&s, "Count"), EPropertyError);             // another kind
  // Buddy exists only as a field, found through FindField below, so the property setter refuses
  // it.
  EXPECT_THROW(SetObjectProp(&s, "Buddy", &other), EPropertyError);  // a field, not a property
  TObject plain;
  auto* linkInfo = GetPropInfo(TSample::StaticClass(), "Link");
  // A plain TObject is refused for a component-typed property.
  EXPECT_THROW(SetObjectProp(&s, linkInfo, &plain), EInvalidCast);  // not a TComponent
  // A forged handle never becomes an object.
  EXPECT_THROW(SetOrdProp(&s, "Link", qint64(0x4F52) << 40 | 12345), EInvalidCast);
  EXPECT_EQ(s.Link, nullptr);
}

TEST(Reflection, StoredAndDefault) {
  TSample s(nullptr);
  // Caption with an empty value is not stored; once it holds text it is.
  EXPECT_FALSE(IsStoredProp(&s, "Caption"));
  s.Caption = "x";
  EXPECT_TRUE(IsStoredProp(&s, "Caption"));
  EXPECT_FALSE(IsStoredProp(&s, "Name"));
  EXPECT_EQ(GetPropInfo(&s, "Count")->Default, 0);
  // Count declares a default of 0; Ratio declares none.
  EXPECT_EQ(GetPropInfo(&s, "Ratio")->Default, TPropInfo::NoDefault);
}

TEST(Reflection, MethodsFieldsAndInterfaces) {
  TClass cls = TSample::StaticClass();
  // Method lookup ignores case, and MethodName gives the declared spelling back.
  ASSERT_NE(cls->MethodAddress("PING"), nullptr);
  EXPECT_EQ(cls->MethodAddress("Nothing"), nullptr);
  EXPECT_EQ(cls->MethodName(cls->MethodAddress("pong")), "Pong");
  // Field lookup ignores case as well; the field is declared on TSample and holds a TSample.
  const TFieldInfo* f = cls->FindField("buddy");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Declaring, cls);
  EXPECT_EQ(f->FieldClass(), cls);
  TSample s(nullptr);
  TSample b(nullptr);
  f->Set(&s, &b);
  EXPECT_EQ(f->Get(&s), &b);

  ISample* intf = Supports<ISample>(&s);
  ASSERT_NE(intf, nullptr);
  EXPECT_EQ(intf->Answer(), 42);
  // The component reference interface gives back the component that answered it.
  EXPECT_NE(Supports<IInterfaceComponentReference>(&s), nullptr);
  EXPECT_EQ(Supports<IInterfaceComponentReference>(&s)->GetComponent(), &s);
  TComponent plain(nullptr);
  EXPECT_EQ(Supports<ISample>(&plain), nullptr);
  plain.SetVCLComObject(
      static_cast<ISample*>(&s));  // the provider slot answers what the component lacks
  EXPECT_EQ(Supports<ISample>(&plain), static_cast<ISample*>(&s));
}

TEST(Events, SetCompareFireAndCopyBetweenComponents) {
  TSample a(nullptr);
  TSample b(nullptr);
  TSample handler(nullptr);
  // A method pair: the published Ping code with handler as the object it runs on, so the log lands
  // on handler.
  TMethod m{TSample::StaticClass()->MethodAddress("Ping"), &handler};
  SetMethodProp(&a, "OnPing", m);
  EXPECT_EQ(GetMethodProp(&a, "OnPing"), m);
  // Written to another component's event, the same handler runs for both.
  SetPropValue(&b, "OnPing", GetPropValue(&a, "OnPing"));
  EXPECT_EQ(GetMethodProp(&b, "OnPing"), m);
  a.OnPing(&a);
  b.OnPing(&b);
  // Each call logs the sender's class name once.
  EXPECT_EQ(handler.Log, "ping:TSample;ping:TSample;");
  EXPECT_EQ(GetPropValue(&a, "OnPing"), GetPropValue(&b, "OnPing"));
  // Bound directly to an unpublished member function.
  a.OnPing.Bind<&TSample::Pong>(&handler);
  a.OnPing(&a);
  EXPECT_EQ(handler.Log, "ping:TSample;ping:TSample;pong;");
  // An empty method pair unassigns the event, and calling an unassigned event does nothing.
  SetMethodProp(&a, "OnPing", TMethod{});
  EXPECT_FALSE(a.OnPing.Assigned());
  a.OnPing(&a);  // nothing happens
}

TEST(Events, PendingAndOrphanedEventsNeverFire) {
  TSample a(nullptr);
  TMethodInfo pending;  // a name that is not bound yet
  pending.Name = "Later";
  // The code names a method not bound yet; such an event counts as pending and must not fire.
  a.OnPing = TMethod{&pending, &a};
  EXPECT_TRUE(a.OnPing.IsPending());
  a.OnPing(&a);
  EXPECT_EQ(a.Log, "");

  auto* handler = new TSample(nullptr);
  a.OnPing.Bind<&TSample::Ping>(handler);
  const Variant token = GetPropValue(&a, "OnPing");
  // Freeing the bound object clears the event's object and withdraws the token taken before.
  handler->Free();
  a.OnPing(&a);  // its object is gone: nothing runs
  EXPECT_EQ(GetMethodProp(&a, "OnPing").Data, nullptr);
  EXPECT_FALSE(VariantToMethod(token).Assigned());
}

TEST(Events, TokensRejectForgeriesAndSignatureMismatch) {
  // An empty Variant, an arbitrary string and a bare number are none of them tokens, so none
  // becomes an assigned method.
  EXPECT_FALSE(VariantToMethod(Variant()).Assigned());
  EXPECT_FALSE(VariantToMethod(Variant(QStringLiteral("0123456789abcdef"))).Assigned());
  EXPECT_FALSE(VariantToMethod(Variant(qint64(12345))).Assigned());
  TSample a(nullptr);
  TMethod twice{TSample::StaticClass()->MethodAddress("Ping"), &a};
  const Variant token = MethodToVariant(twice);
  EXPECT_EQ(VariantToMethod(token), twice);
  // Tokens are compared by what they name, so the same pair gives an equal token again.
  EXPECT_EQ(MethodToVariant(twice), token);  // equal methods, equal tokens
  Variant pendingToken;
  {
    TMethodInfo pending;
    pendingToken = MethodToVariant(TMethod{&pending, &a});
    EXPECT_EQ(VariantToMethod(pendingToken).Code, &pending);
  }  // the code is destroyed: its tokens are withdrawn
  EXPECT_FALSE(VariantToMethod(pendingToken).Assigned());
}

struct TOtherSig : TComponent {
  ORV_CLASS(TOtherSig, TComponent)
  using TComponent::TComponent;
  // Takes an int instead of a Sender, so it does not fit TNotifyEvent.
  void Take(int) {}
};
ORV_DESCRIBE(TOtherSig) { c.Method("Take", &TOtherSig::Take); }

// Assigning a method of another signature to an event must throw.
TEST(Events, WrongSignatureIsRefused) {
  TSample a(nullptr);
  TOtherSig o(nullptr);
  EXPECT_THROW(
      SetMethodProp(&a, "OnPing", TMethod{TOtherSig::StaticClass()->MethodAddress("Take"), &o}),
      EPropertyError);
}

TEST(Registry, FindsClassesByNameIgnoringCaseAndCreatesThroughTheReference) {
  // Classes are only found by name after they are registered.
  RegisterClasses({TSample::StaticClass(), TComponent::StaticClass()});
  EXPECT_EQ(GetClass("tsample"), TSample::StaticClass());
  EXPECT_EQ(GetClass("TSAMPLE"), TSample::StaticClass());
  EXPECT_EQ(GetClass("TNothing"), nullptr);
  // Long names and names beyond ASCII fold through the Unicode tables.
  EXPECT_EQ(GetClass(QString(70, QLatin1Char('T'))), nullptr);
  EXPECT_EQ(GetClass(QString::fromUtf8("ТSample")), nullptr);  // a Cyrillic Т
  try {
    FindClass("TNothing");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_TRUE(e.Message().contains("TNothing"));
  }
  TComponent owner(nullptr);
  // Creating through the class reference builds a TSample owned by owner.
  TObject* made = FindClass("TSample")->Create(&owner);
  ASSERT_NE(dynamic_cast<TSample*>(made), nullptr);
  EXPECT_EQ(static_cast<TComponent*>(static_cast<TSample*>(made))->Owner(), &owner);
  TObject plain;
  // The class reference refuses an owner that is not a component.
  EXPECT_THROW(FindClass("TSample")->Create(&plain), EInvalidCast);  // owner must be a component
}

}  // namespace

#include "platform/rtl/stringlist.h"

namespace {

// TStringList is published like any other class: its properties work by name and its class is
// found and created through the registry.
TEST(Reflection, RuntimeStringListsArePublished) {
  TStringList list;
  EXPECT_EQ(list.ClassType()->ClassName(), "TStringList");
  EXPECT_TRUE(list.InheritsFrom(GetClass("TStrings")));
  // CRLF splits the text into two lines, which CommaText joins as a,b.
  SetStrProp(&list, "Text", "a\r\nb");
  EXPECT_EQ(GetOrdProp(&list, "Count"), 2);
  EXPECT_EQ(GetStrProp(&list, "CommaText"), "a,b");
  // Created with no owner, so the test frees it itself.
  TObject* made = FindClass("tstringlist")->Create();
  EXPECT_NE(dynamic_cast<TStringList*>(made), nullptr);
  made->Free();
}

}  // namespace
