/*
 * Tests the orvsys toolbox helpers: rendering argument lists as text, the nil and class guards,
 * published properties and events reached by name, components found by dotted path or through
 * their owners, reading component text, variant arrays, and small colour, string, number and
 * date-format utilities. TCaptioned publishes a string, an object reference, an event and a method
 * so the by-name helpers have something to find. The path test registers a global finder for one
 * name and unregisters it before going on, and TCaptioned is registered as a class before
 * component text is read.
 */
#include "core/toolbox.h"

#include "platform/classes/classregistry.h"
#include "platform/rtl/stringlist.h"

#include <gtest/gtest.h>

namespace {

// A component whose description publishes Caption, Ref, OnGo and Go; Go counts its calls in went,
// so a test can see that an event bound by name really fires.
class TCaptioned : public TComponent {
  ORV_CLASS(TCaptioned, TComponent)
  using TComponent::TComponent;
  QString Caption;
  TComponent* Ref = nullptr;
  TNotifyEvent OnGo;
  void Go(TObject*) { ++went; }
  int went = 0;
};
ORV_DESCRIBE(TCaptioned) {
  c.Prop("Caption", &TCaptioned::Caption);
  c.Prop("Ref", &TCaptioned::Ref);
  c.Prop("OnGo", &TCaptioned::OnGo);
  c.Method("Go", &TCaptioned::Go);
}

TEST(OrvSys, ArgsToTextAndGuards) {
  // The expected strings show how each kind is rendered: integers bare, booleans as True,
  // characters in single quotes, strings in double quotes, and a null object or pointer as nil.
  EXPECT_EQ(orvsys::ArgsToText({5, true, QChar('x')}), " ... 5 .. True ... 'x'");
  EXPECT_EQ(orvsys::ArgsToText({static_cast<const TObject*>(nullptr)}), " ... nil");
  int dummy = 0;
  // A non-null raw pointer adds nothing, so a list holding only one renders as an empty string.
  EXPECT_EQ(orvsys::ArgsToText({TVarRec::Pointer(&dummy)}), "");
  EXPECT_EQ(orvsys::ArgsToText({TVarRec::Pointer(nullptr), "text", 1.5}),
            " ... nil ... \"text\" ... 1.5");
  // CheckNil throws TOrvError on null; FAIL is reached only if it returns.
  try {
    CheckNil(nullptr);
    FAIL();
  } catch (const TOrvError& e) {
    EXPECT_EQ(e.Message(), " ... \"CheckNil\" ... \"Slf = nil\"");
  }
  TComponent c(nullptr);
  c.SetName("Btn");
  // The mismatch message names the object as class.name and then the expected class.
  try {
    CheckClass(&c, TCaptioned::StaticClass());
    FAIL();
  } catch (const TOrvError& e) {
    EXPECT_EQ(e.Message(), " ... \"CheckClass\" ... TComponent.Btn ... \"is not\" ... TCaptioned");
  }
  // On a match CheckClass hands back its own argument, so it can be used inline.
  EXPECT_EQ(CheckClass(&c, TComponent::StaticClass()), &c);
  // A null class never matches, and AsClassOrNil answers null where CheckClass would throw.
  EXPECT_FALSE(orvsys::IsClass(&c, nullptr));
  EXPECT_EQ(orvsys::AsClassOrNil(&c, TCaptioned::StaticClass()), nullptr);
}

TEST(OrvSys, PropertiesByNameAnswerEmptyForMissingOrOtherKinds) {
  TCaptioned a(nullptr);
  TComponent other(nullptr);
  // Names are matched ignoring case; the setters answer false for a property of another kind, an
  // unknown name or a null instance.
  EXPECT_TRUE(orvsys::SetStrPropByName("caption", &a, "Hi"));
  EXPECT_EQ(orvsys::GetStrPropByName("Caption", &a), "Hi");
  EXPECT_FALSE(orvsys::SetStrPropByName("Tag", &a, "x"));  // another kind
  EXPECT_FALSE(orvsys::SetStrPropByName("Nope", &a, "x"));
  EXPECT_FALSE(orvsys::SetStrPropByName("Caption", nullptr, "x"));
  EXPECT_TRUE(orvsys::SetOrdPropByName("Tag", &a, 3));
  EXPECT_EQ(orvsys::GetOrdPropByName("Tag", &a), 0);  // Int64 is not read as an ordinal
  // Object properties are checked against the class passed in: with TCaptioned as the class the
  // read of Ref answers null and the write fails.
  EXPECT_TRUE(orvsys::SetObjectPropByName("Ref", &a, TComponent::StaticClass(), &other));
  EXPECT_EQ(orvsys::GetObjectPropByName("Ref", &a, TComponent::StaticClass()), &other);
  EXPECT_EQ(orvsys::GetObjectPropByName("Ref", &a, TCaptioned::StaticClass()), nullptr);
  EXPECT_FALSE(orvsys::SetObjectPropByName("Ref", &a, TCaptioned::StaticClass(), &a));
  // Binds OnGo to the published Go found in a's class, with a as the data, so calling the event
  // bumps went and the method property's Data is a.
  EXPECT_TRUE(
      orvsys::SetEventByName("OnGo", &a, &a, TCaptioned::StaticClass()->MethodAddress("Go")));
  a.OnGo(&a);
  EXPECT_EQ(a.went, 1);
  EXPECT_EQ(orvsys::GetMethodPropByName(&a, "OnGo").Data, &a);
  // The caption is the class name, then ": name" only when there is a name, then " // caption"; a
  // name and caption passed in replace the object's own, and null gives an empty string.
  EXPECT_EQ(orvsys::ObjectCaption("", "", &a), "TCaptioned // Hi");
  a.SetName("A1");
  EXPECT_EQ(orvsys::ObjectCaption("", "", &a), "TCaptioned: A1 // Hi");
  EXPECT_EQ(orvsys::ObjectCaption("N", "C", &other), "TComponent: N // C");
  EXPECT_EQ(orvsys::ObjectCaption("", "", nullptr), "");
}

// FindMainDM answers this component for the name MainDM in any case, and nothing while it is null.
TComponent* gMainDM = nullptr;
TComponent* FindMainDM(const QString& name) {
  return gMainDM != nullptr && name.compare("MainDM", Qt::CaseInsensitive) == 0 ? gMainDM : nullptr;
}

TEST(OrvSys, ComponentsByPathOwnersAndText) {
  TComponent dm(nullptr);
  auto* commit = new TComponent(&dm);
  commit->SetName("CommitAction");
  gMainDM = &dm;
  RegisterFindGlobalComponentProc(&FindMainDM);
  // With a null root the first segment is resolved through the registered global finders; with a
  // root the name is looked up among its owned components, ignoring case.
  EXPECT_EQ(orvsys::FindComponentByPath(nullptr, "MainDM.CommitAction"), commit);
  EXPECT_EQ(orvsys::FindComponentByPath(&dm, "commitaction"), commit);
  EXPECT_EQ(orvsys::FindComponentByPath(nullptr, "Nowhere.X"), nullptr);
  UnregisterFindGlobalComponentProc(&FindMainDM);
  gMainDM = nullptr;

  TCaptioned form(nullptr);
  auto* inner = new TComponent(&form);
  TComponent* found = nullptr;
  // inner is owned by form, so the walk up the owners finds form as the first TCaptioned.
  EXPECT_TRUE(orvsys::FindOwnerSupporting(inner, TCaptioned::StaticClass(), found));
  EXPECT_EQ(found, &form);
  TComponent* ref = nullptr;
  EXPECT_TRUE(orvsys::LinkOwnerIntf(inner, TCaptioned::StaticClass(), ref));
  IInterface* intf = nullptr;
  EXPECT_TRUE(orvsys::FindOwnerIntf(inner, IInterfaceComponentReference::IID, intf));
  // After the move dm owns inner and frees it when dm goes out of scope.
  orvsys::MoveToOwner(inner, &dm);
  EXPECT_EQ(inner->Owner(), &dm);

  RegisterClass(TCaptioned::StaticClass());
  EXPECT_TRUE(orvsys::ReadComponentText(
      "inherited TComponent\n  Caption = 'read'\n  OnGo = Go\nend", &form));
  EXPECT_EQ(form.Caption, "read");
  EXPECT_THROW(orvsys::ReadComponentText("inherited TComponent\n  Colour = 1\nend", &form),
               EReadError);
}

Variant Arr(std::initializer_list<Variant> v) { return VarArrayOf(v); }

TEST(OrvSys, VariantArrays) {
  const Variant a = Arr({10, 20, 30});
  EXPECT_EQ(orvsys::VarArrayLength(a), 3);
  // A value that is not an array counts as one item, and item 0 is the value itself.
  EXPECT_EQ(orvsys::VarArrayLength(Variant(7)), 1);
  // A negative index counts from the end: -1 of three items is index 2, giving 30; index 3 is out
  // of range and throws.
  EXPECT_EQ(orvsys::VarArrayItem(a, -1).ToInt(), 30);
  EXPECT_EQ(orvsys::VarArrayItem(a, 0).ToInt(), 10);
  EXPECT_EQ(orvsys::VarArrayItem(Variant(7), 0).ToInt(), 7);
  EXPECT_THROW(orvsys::VarArrayItem(a, 3), EVariantBadIndexError);
  // Items are compared after conversion, so "1" equals 1; arrays of different lengths differ, and
  // a scalar equals a one-item array of it.
  EXPECT_TRUE(orvsys::VarEquals(Arr({"1", 2}), Arr({1, "2"})));
  EXPECT_FALSE(orvsys::VarEquals(Arr({1, 2}), Arr({1, 2, 3})));
  EXPECT_TRUE(orvsys::VarEquals(Variant(5), Arr({5})));
  EXPECT_EQ(orvsys::VarTypeToFieldType(varInt64), 25);
  EXPECT_EQ(orvsys::VarTypeToFieldType(varCurrency), 8);
  EXPECT_EQ(orvsys::VarTypeToFieldType(varNull), 0);
}

TEST(OrvSys, ColoursStringsAndFormats) {
  EXPECT_EQ(orvsys::LightenColor(0), 0);
  // Each channel moves by the same amount, from 0x80 up to 0xBF or down to 0x41; black and white
  // stay as they are.
  EXPECT_EQ(orvsys::LightenColor(0x808080), 0xBFBFBF);
  EXPECT_EQ(orvsys::DarkenColor(0x808080), 0x414141);
  EXPECT_EQ(orvsys::LightenColor(0xFFFFFF), 0xFFFFFF);
  TStringList lines;
  lines.SetText("a\nb\nc");
  // A count of -1 joins every line, 2 joins the first two, and a count past the end stops at the
  // last line.
  EXPECT_EQ(orvsys::JoinStrings(&lines, -1, ","), "a,b,c");
  EXPECT_EQ(orvsys::JoinStrings(&lines, 2, ";"), "a;b");
  EXPECT_EQ(orvsys::JoinStrings(&lines, 9, ","), "a,b,c");
  EXPECT_EQ(orvsys::RemoveFileExt("dir/report.html"), "dir/report");
  EXPECT_EQ(orvsys::StrToInt64Value("12345678901"), 12345678901LL);
  EXPECT_THROW(orvsys::StrToInt64Value("x"), EConvertError);
  EXPECT_EQ(orvsys::LocalizeDateTimeFormat("dd.mm.yyyy hh:nn"), "dd.mm.yyyy hh:nn");
  // The position is 1-based: the dot in "12.05" is at 3, and 0 means no separator.
  EXPECT_EQ(orvsys::PosDateSeparator("12.05"), 3);
  EXPECT_EQ(orvsys::PosTimeSeparator("1205"), 0);
}

}  // namespace
