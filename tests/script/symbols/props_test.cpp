// Published properties and component fields of native classes as script members.
#include "fixture.h"

namespace {

// Level is published without a setter; the subclass publishes it writable.
class TDial : public TComponent {
  ORV_CLASS(TDial, TComponent)
  using TCreateArg = TComponent;
  explicit TDial(TComponent* owner) : TComponent(owner) {}
  int Level = 0;
};

class TSetDial : public TDial {
  ORV_CLASS(TSetDial, TDial)
  explicit TSetDial(TComponent* owner) : TDial(owner) {}
};

// TDial publishes Level through a getter only, so its mirrored member has no setter; TSetDial
// publishes Level again with both.
ORV_DESCRIBE(TDial) {
  c.Prop("Level", [](const TDial* d) { return d->Level; });
}

// Two subclasses that publish nothing of their own.
#define PLAIN_DIAL(Name)                               \
  class Name : public TDial {                          \
    ORV_CLASS(Name, TDial)                             \
    explicit Name(TComponent* owner) : TDial(owner) {} \
  };                                                   \
  ORV_DESCRIBE(Name) {}
// TKnob and TSlider publish nothing of their own, so TDial's Level serves them unless that member
// is gone when they are mirrored.
PLAIN_DIAL(TKnob)
PLAIN_DIAL(TSlider)

ORV_DESCRIBE(TSetDial) {
  c.Prop(
      "Level", [](const TSetDial* d) { return d->Level; },
      [](TSetDial* d, int v) { d->Level = v; });
}

// Member searches the class and its parents, and returns null when the item found is no
// TValueItem. gadget is TGadget's class in each test's fresh registry.
class PropsTest : public RegistryTest {
 protected:
  TValueItem* Member(TCls* cls, const char* name) {
    return dynamic_cast<TValueItem*>(cls->FindItem(QString::fromLatin1(name)));
  }
  TCls* gadget = orvcodeh::GetClsOf(TGadget::StaticClass());
};

TEST_F(PropsTest, EveryPropertyKindReadsAndWritesByName) {
  TGadget g(nullptr);
  TGadget other(nullptr);
  struct Case {
    const char* name;
    const char* itemClass;
    Variant written;
    Variant read;
  };
  // Each row writes one value and expects the read value in the item's own type. Ordinals,
  // including enums, sets, booleans and characters, read back as qint64, so Letter 98 reads as 98
  // and stores 'b'. The string "2.5" becomes a float, and an empty Variant written to Probe reads
  // as a null interface.
  const Case cases[] = {
      {"Count", "TOrdSysPropItem", Variant(7), Variant(qint64(7))},
      {"Shade", "TOrdSysPropItem", Variant(2), Variant(qint64(2))},
      {"Shades", "TOrdSysPropItem", Variant(6), Variant(qint64(6))},  // {shDark, shBlack} as bits
      {"Flag", "TOrdSysPropItem", Variant(true), Variant(qint64(1))},
      {"Letter", "TOrdSysPropItem", Variant(98), Variant(qint64(98))},
      {"Ratio", "TFloatSysPropItem", Variant(QStringLiteral("2.5")), Variant(2.5)},
      {"Caption", "TStrSysPropItem", Variant(QStringLiteral("Привет")),
       Variant(QStringLiteral("Привет"))},
      {"Data", "TVariantSysPropItem", Variant(QStringLiteral("x")), Variant(QStringLiteral("x"))},
      {"Big", "TInt64SysPropItem", Variant(qint64(1) << 40), Variant(qint64(1) << 40)},
      {"Buddy", "TClassSysPropItem", orvcls::ObjToVar(&other), orvcls::ObjToVar(&other)},
      {"Probe", "TIntfSysPropItem", Variant(), Variant::FromInterface(nullptr)},
  };
  for (const Case& c : cases) {
    TValueItem* item = Member(gadget, c.name);
    ASSERT_NE(item, nullptr) << c.name;
    // The item class shows which member kind the mirror chose for each property type.
    EXPECT_EQ(item->ClassName(), QString::fromLatin1(c.itemClass)) << c.name;
    item->SetValue(&g, c.written);
    const Variant read = item->GetValue(&g);
    // VType is compared first, so a value of another type that still compares equal fails the
    // case.
    EXPECT_EQ(read.VType(), c.read.VType()) << c.name;
    EXPECT_TRUE(VarSameValue(read, c.read)) << c.name << ": " << VarToStr(read).toStdString();
  }
  EXPECT_EQ(g.Shades, (TShades{shDark, shBlack}));
  EXPECT_EQ(g.Buddy, &other);
  EXPECT_EQ(g.Letter, QLatin1Char('b'));
}

TEST_F(PropsTest, TypeClassesOfProperties) {
  // Buddy is typed by its declared class, TComponent.
  EXPECT_EQ(Member(gadget, "Buddy")->Cls(), orvcodeh::FindCls(QStringLiteral("TComponent")));
  // Other types by the name of the type: a class of that name or a placeholder.
  auto* caption = dynamic_cast<TSysPropItem*>(Member(gadget, "Caption"));
  // For other types, the item's class is whatever FindCls returns for the property type's name.
  EXPECT_EQ(caption->Cls(), orvcodeh::FindCls(caption->PropInfo()->PropType->Name));
  // OnPing is typed by a procedure class named after the event type, with its parameter Sender as
  // a member.
  TCls* event = Member(gadget, "OnPing")->Cls();
  ASSERT_NE(dynamic_cast<TProcedureCls*>(event), nullptr);
  EXPECT_EQ(event->Name(), QStringLiteral("TNotifyEvent"));
  EXPECT_NE(event->FindOwnItem(QStringLiteral("Sender")), nullptr);
}

TEST_F(PropsTest, InheritedPropertiesAreServedByTheParentsMember) {
  TCls* big = orvcodeh::GetClsOf(TBigGadget::StaticClass());
  // TBigGadget has no Count of its own. FindItem returns TGadget's member, and that member writes
  // into a TBigGadget.
  EXPECT_EQ(big->FindOwnItem(QStringLiteral("Count")), nullptr);
  EXPECT_EQ(big->FindItem(QStringLiteral("Count")), gadget->FindOwnItem(QStringLiteral("Count")));
  EXPECT_NE(big->FindOwnItem(QStringLiteral("Extra")), nullptr);
  TBigGadget b(nullptr);
  Member(big, "Count")->SetValue(&b, 4);
  EXPECT_EQ(b.Count, 4);
}

// Mirrored together with its parent, a class is served by the parent's member; mirrored after
// the parent lost it, the class mirrors the property itself.
TEST_F(PropsTest, AClassMirroredLaterMirrorsWhatItsParentNoLongerServes) {
  // Getting TKnob's class also mirrors its parent TDial, so Level sits in TDial alone.
  TCls* knob = orvcodeh::GetClsOf(TKnob::StaticClass());
  TCls* dial = knob->ClsParent();
  ASSERT_EQ(dial->Name(), QStringLiteral("TDial"));
  TCompItem* level = dial->FindOwnItem(QStringLiteral("Level"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(knob->FindOwnItem(QStringLiteral("Level")), nullptr);
  EXPECT_EQ(knob->FindItem(QStringLiteral("Level")), level);

  // Once TDial's Level is freed, mirroring TSlider gives it its own Level item, whose property is
  // still declared by TDial.
  level->Free();
  TCls* slider = orvcodeh::GetClsOf(TSlider::StaticClass());
  auto* own = dynamic_cast<TSysPropItem*>(slider->FindOwnItem(QStringLiteral("Level")));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->PropInfo()->Declaring, TDial::StaticClass());
}

TEST_F(PropsTest, MembersUsedOnNoObjectOrTheWrongObjectRaiseNamingTheMember) {
  TComponent plain(nullptr);
  // Reading with no object raises a message naming CheckNil, the nil argument and the member.
  // Writing to a plain TComponent, which is no TGadget, raises a message that at least contains
  // the member's name.
  for (const char* name : {"Count", "Caption", "Buddy", "OnPing"}) {
    TValueItem* item = Member(gadget, name);
    try {
      item->GetValue(nullptr);
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral(" ... \"CheckNil\" ... \"Slf = nil\" ... \"%1\"").arg(name));
    }
    try {
      item->SetValue(&plain, Variant());
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(name))) << e.Message().toStdString();
    }
  }
}

// A property without a setter on the class a script names is written through the writable
// property of that name on the object's own class (mirrored or not yet); with none there the
// write fails instead of doing nothing.
TEST_F(PropsTest, WritesWithoutASetterGoToTheObjectsOwnClassOrFail) {
  TCls* dial = orvcodeh::GetClsOf(TDial::StaticClass());
  // The getter always yields 0, and the null setters make Count and Marks read-only on TDial.
  const auto getter = [](Variant& r, TObject*, VariantArgs&) { r = 0; };
  root->AddProp(QStringLiteral("TDial.Count"), getter, nullptr);
  root->AddArrayProp(QStringLiteral("TDial.Marks"), 1, getter, nullptr);
  TSetDial settable(nullptr);
  TDial plain(nullptr);
  TGadget other(nullptr);  // publishes a writable Count, but is no dial

  // TDial's Level has no setter, yet the write lands because the object's own class, TSetDial,
  // publishes a writable Level.
  Member(dial, "Level")->SetValue(&settable, 5);
  EXPECT_EQ(settable.Level, 5);

  const auto error = [](auto&& write) {
    try {
      write();
    } catch (const Exception& e) {
      return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QStringLiteral("no error");
  };
  auto* marks = dynamic_cast<TArrayItem*>(dial->FindOwnItem(QStringLiteral("Marks")));
  ASSERT_NE(marks, nullptr);
  // Each write raises EPropertyError naming its property. A TDial has no writable Level, and
  // TSetDial has no writable Count or Marks. A TGadget is no dial despite its writable Count, and
  // a nil object fails the same way.
  const std::pair<std::function<void()>, const char*> writes[] = {
      {[&] { Member(dial, "Level")->SetValue(&plain, 5); }, "Level"},
      {[&] { Member(dial, "Count")->SetValue(&settable, 5); }, "Count"},
      {[&] { Member(dial, "Count")->SetValue(&other, 5); }, "Count"},
      {[&] { Member(dial, "Count")->SetValue(nullptr, 5); }, "Count"},
      {[&] { marks->SetValue(&settable, {1}, 5); }, "Marks"},
  };
  for (const auto& [write, name] : writes)
    EXPECT_EQ(error(write), QStringLiteral("EPropertyError: Property %1 is read-only").arg(name));
  // The failed writes left the objects unchanged.
  EXPECT_EQ(plain.Level, 0);
  EXPECT_EQ(other.Count, 0);
}

TEST_F(PropsTest, EventValuesTravelBetweenComponents) {
  TGadget first(nullptr), second(nullptr);
  first.OnPing.Bind<&TGadget::Ping>(&first);
  TValueItem* onPing = Member(gadget, "OnPing");
  // The event value read from first keeps the bound method and its object, so storing it in second
  // makes second's event call first.Ping. Writing an empty Variant unbinds it.
  const Variant handler = onPing->GetValue(&first);
  onPing->SetValue(&second, handler);
  second.OnPing(&second);
  EXPECT_EQ(first.pings, 1);
  onPing->SetValue(&second, Variant());
  second.OnPing(&second);
  EXPECT_EQ(first.pings, 1);
}

TEST_F(PropsTest, ComponentFieldsOfAForm) {
  auto* form = new TGadget(nullptr);
  auto* part = new TGadget(form);
  part->SetName(QStringLiteral("Part"));
  form->Part = part;
  auto* extra = new TGadget(form);
  extra->SetName(QStringLiteral("Extra1"));
  // AddComponentFields adds TGadget members: the published field Part as a TSysFieldItem, and the
  // other owned component Extra1, by its name, as a TComponentFieldItem.
  root->AddComponentFields(form);

  auto* field = dynamic_cast<TSysFieldItem*>(gadget->FindOwnItem(QStringLiteral("Part")));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Cls(), gadget);
  EXPECT_EQ(orvcls::VarToObj(field->GetValue(form)), part);
  auto* byName = dynamic_cast<TComponentFieldItem*>(gadget->FindOwnItem(QStringLiteral("Extra1")));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(orvcls::VarToObj(byName->GetValue(form)), extra);

  // The member serves every instance of the class: each finds its own component.
  auto* form2 = new TGadget(nullptr);
  auto* extra2 = new TGadget(form2);
  extra2->SetName(QStringLiteral("Extra1"));
  // The lookup runs on the form it is given, so form2's Extra1 is found even though form2 did not
  // exist when the member was added.
  EXPECT_EQ(orvcls::VarToObj(byName->GetValue(form2)), extra2);
  EXPECT_EQ(orvcls::VarToObj(byName->GetValue(form)), extra);

  TComponent plain(nullptr);
  EXPECT_THROW(field->GetValue(&plain), Exception);  // no published field of that name
  // A nil object raises as well.
  EXPECT_THROW(field->GetValue(nullptr), Exception);
  // Freeing each form also frees the gadgets it owns.
  form->Free();
  form2->Free();
}

}  // namespace
