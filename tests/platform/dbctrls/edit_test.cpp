// Data-aware edits, memos and texts over an in-memory table: what they show at rest and
// while editing, how typing starts editing or is refused, Escape, writing on exit and on
// post, and errors that keep the focus and the typed text.
#include "dbctrls_test.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/dbctrls.h"

#include <functional>

namespace {

class DBEditTest : public DBFormTest {
 public:
  // Binds a new edit to source_ and the given field, then makes the plain edit other_. Tests focus
  // other_ to make the bound edit lose focus, which is the moment the bound edit writes its text
  // to the field.
  TDBEdit* Edit(const char* field) {
    auto* e = Make<TDBEdit>("DBEdit1");
    e->SetDataSource(source_);
    e->SetDataField(field);
    other_ = Make<TEdit>("Other", 40);
    return e;
  }
  TEdit* other_ = nullptr;
};

TEST_F(DBEditTest, ShowsDisplayTextAtRestAndEditTextWhileFocused) {
  TDBEdit* e = Edit("AMOUNT");
  // An edit format set after binding still applies: at rest the display text is 10.50, focused the
  // 0.# format gives 10.5, the next record while focused shows 20, and leaving returns to the
  // display text 20.00.
  F("AMOUNT")->SetEditFormat("0.#");
  EXPECT_EQ(e->Text(), "10.50");
  Show();
  e->SetFocus();
  EXPECT_EQ(e->Text(), "10.5");
  ds_->Next();
  EXPECT_EQ(e->Text(), "20");
  other_->SetFocus();
  EXPECT_EQ(e->Text(), "20.00");
  EXPECT_EQ(e->Field(), F("AMOUNT"));
}

TEST_F(DBEditTest, TypingStartsEditAndLeavingWritesTheField) {
  TDBEdit* e = Edit("NAME");
  Show();
  e->SetFocus();
  // Selecting first makes typing replace the value; without it, as in the Escape test, typed text
  // is appended.
  e->SelectAll();
  Type(e, "Olga");
  EXPECT_EQ(ds_->State(), dsEdit);
  EXPECT_EQ(e->Text(), "Olga");
  EXPECT_EQ(F("NAME")->AsString(), "Иван");  // not yet written
  // Leaving writes the field while the dataset stays in edit state; Post then stores it, and no
  // message box is requested.
  other_->SetFocus();
  EXPECT_EQ(F("NAME")->AsString(), "Olga");
  ds_->Post();
  EXPECT_EQ(F("NAME")->AsString(), "Olga");
  EXPECT_TRUE(headless_.Requests.empty());
}

TEST_F(DBEditTest, PostingWritesWhatIsTypedWithoutLeaving) {
  TDBEdit* e = Edit("NAME");
  Show();
  e->SetFocus();
  e->SelectAll();
  Type(e, "Zoe");
  // Post first writes the focused control's pending text, so nothing is lost even though focus
  // never left.
  ds_->Post();
  EXPECT_EQ(ds_->State(), dsBrowse);
  EXPECT_EQ(F("NAME")->AsString(), "Zoe");
  EXPECT_EQ(e->Text(), "Zoe");
}

// A text the user clears holds no value: posted, the field is NULL, not an empty text that
// a NULL never matches; a blank typed in its place is kept as typed.
TEST_F(DBEditTest, AClearedTextIsPostedAsNull) {
  TDBEdit* e = Edit("NAME");
  Show();
  const struct {
    const char* what;
    std::function<void()> clear;
    bool null;
  } cases[] = {
      {"Delete", [&] { SendKey(e, Qt::Key_Delete); }, true},
      {"Backspace", [&] { SendKey(e, Qt::Key_Backspace); }, true},
      {"a blank", [&] { Type(e, " "); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e->SetFocus();
    e->SelectAll();
    c.clear();
    ASSERT_EQ(ds_->State(), dsEdit);
    other_->SetFocus();
    ds_->Post();
    EXPECT_EQ(F("NAME")->IsNull(), c.null);
    EXPECT_EQ(F("NAME")->AsString(), c.null ? QString() : QStringLiteral(" "));
    ds_->Edit();
    F("NAME")->SetAsString(QStringLiteral("Иван"));
    ds_->Post();
  }
}

TEST_F(DBEditTest, TypingIsRefusedWhenNothingMayChange) {
  struct Case {
    const char* what;
    std::function<void(DBEditTest*, TDBEdit*)> lock;
  };
  const Case cases[] = {
      {"control read-only", [](DBEditTest*, TDBEdit* e) { e->SetReadOnly(true); }},
      {"field read-only", [](DBEditTest* t, TDBEdit*) { t->F("NAME")->SetReadOnly(true); }},
      {"dataset read-only", [](DBEditTest* t, TDBEdit*) { t->ds_->SetReadOnly(true); }},
      {"source without AutoEdit", [](DBEditTest* t, TDBEdit*) { t->source_->SetAutoEdit(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the fixture so a lock from an earlier case, such as a read-only field, does not
    // carry into the next.
    TearDown();
    SetUp();
    TDBEdit* e = Edit("NAME");
    c.lock(this, e);
    Show();
    e->SetFocus();
    Type(e, "x");
    // Typing, Backspace and Delete are separate ways to start editing; each must be refused,
    // leaving browse state and the text unchanged.
    SendKey(e, Qt::Key_Backspace, "\b");
    SendKey(e, Qt::Key_Delete);
    EXPECT_EQ(ds_->State(), dsBrowse);
    EXPECT_EQ(e->Text(), "Иван");
  }
}

TEST_F(DBEditTest, CharactersTheFieldRefusesAreDropped) {
  TDBEdit* e = Edit("ID");
  Show();
  e->SetFocus();
  e->SelectAll();
  // The integer field refuses the letter, so the text becomes 42 and leaving writes the integer
  // 42.
  Type(e, "4x2");
  EXPECT_EQ(e->Text(), "42");
  other_->SetFocus();
  EXPECT_EQ(F("ID")->AsInteger(), 42);
}

TEST_F(DBEditTest, EscapeDropsTheTypedText) {
  TDBEdit* e = Edit("NAME");
  Show();
  e->SetFocus();
  // Without SelectAll the characters are appended; Escape restores the field's text, so leaving
  // writes nothing new.
  Type(e, "!!");
  EXPECT_EQ(e->Text(), "Иван!!");
  SendKey(e, Qt::Key_Escape, "\x1b");
  EXPECT_EQ(e->Text(), "Иван");
  other_->SetFocus();
  EXPECT_EQ(F("NAME")->AsString(), "Иван");
}

TEST_F(DBEditTest, AConversionErrorIsShownAndTheControlKeepsFocusAndText) {
  TDBEdit* e = Edit("D");
  Show();
  e->SetFocus();
  Type(e, "32.13.2024");
  other_->SetFocus();
  // The message box request only exists once pending messages are delivered; its flags masked with
  // 0xF0 must give the error icon, and its text must quote the rejected value.
  DeliverPendingMessages();
  ASSERT_EQ(headless_.Requests.size(), 1u);
  EXPECT_EQ(headless_.Requests[0].Flags & 0xF0, mbIconError);
  EXPECT_TRUE(headless_.Requests[0].Text.contains("32.13.2024"))
      << headless_.Requests[0].Text.toStdString();
  // After the error, focus is back on the edit, which keeps the typed text and the edit state.
  EXPECT_EQ(form_->ActiveControl(), e);
  EXPECT_EQ(e->Text(), "32.13.2024");
  EXPECT_EQ(ds_->State(), dsEdit);
  // Posting meets the same error: the dataset stays in edit state with the text.
  EXPECT_THROW(ds_->Post(), Exception);
  EXPECT_EQ(ds_->State(), dsEdit);
  EXPECT_EQ(e->Text(), "32.13.2024");
}

TEST_F(DBEditTest, AFieldNameTheOpenDatasetLacksNamesTheControl) {
  auto* e = Make<TDBEdit>("DBEdit1");
  e->SetDataSource(source_);
  try {
    // With the dataset open, an unknown name fails at once, with the control's name prefixed to
    // the message, and no field is bound.
    e->SetDataField("NOPE");
    FAIL();
  } catch (const EDatabaseError& err) {
    EXPECT_EQ(err.Message(), "DBEdit1: Field 'NOPE' not found");
  }
  EXPECT_EQ(e->Field(), nullptr);
  // Closed, the name is kept and checked when the dataset opens again.
  ds_->Close();
  // On a closed dataset the name is stored unchecked and resolved when the dataset opens.
  e->SetDataField("NAME");
  ds_->Open();
  EXPECT_EQ(e->Field(), F("NAME"));
  EXPECT_EQ(e->Text(), "Иван");
}

TEST_F(DBEditTest, FieldFocusControlFocusesTheBoundControl) {
  TDBEdit* e = Edit("NAME");
  Show();
  other_->SetFocus();
  F("NAME")->FocusControl();
  EXPECT_EQ(form_->ActiveControl(), e);
}

TEST_F(DBEditTest, ADataSourceFreedFirstLeavesTheControlUnbound) {
  TDBEdit* e = Edit("NAME");
  // Freeing the source unbinds the control; clearing source_ leaves the fixture without the freed
  // pointer.
  delete source_;
  source_ = nullptr;
  EXPECT_EQ(e->DataSource(), nullptr);
  EXPECT_EQ(e->Field(), nullptr);
  EXPECT_EQ(e->Text(), "");
}

class DBMemoTest : public DBFormTest {};

TEST_F(DBMemoTest, EditsAMemoFieldLineByLine) {
  auto* m = Make<TDBMemo>("DBMemo1");
  m->SetDataSource(source_);
  m->SetDataField("NOTE");
  auto* other = Make<TEdit>("Other", 120);
  ASSERT_EQ(m->Lines()->Count(), 2);
  EXPECT_EQ(m->Lines()->Strings(1), "строка 2");
  Show();
  m->SetFocus();
  // Ctrl+End moves to the end of the text, so Return and typing add a third line; posting joins
  // the lines with CR LF.
  SendKey(m, Qt::Key_End, QString(), Qt::ControlModifier);
  SendKey(m, Qt::Key_Return, "\r");
  Type(m, "line3");
  EXPECT_EQ(ds_->State(), dsEdit);
  EXPECT_EQ(m->Lines()->Count(), 3) << m->Text().toStdString();
  other->SetFocus();
  ds_->Post();
  EXPECT_EQ(F("NOTE")->AsString(), "строка 1\r\nстрока 2\r\nline3");
  ds_->Next();
  EXPECT_EQ(m->Lines()->Count(), 0);
}

// A memo the user clears holds no value, on a text field as on a memo field: posted, the
// field is NULL, not an empty text; a blank typed in its place is kept as typed.
TEST_F(DBMemoTest, AClearedMemoIsPostedAsNull) {
  auto* m = Make<TDBMemo>("DBMemo1");
  auto* other = Make<TEdit>("Other", 120);
  const struct {
    const char* field;
    Qt::Key key;
    const char* typed;
  } cases[] = {
      {"NAME", Qt::Key_Delete, nullptr},
      {"NOTE", Qt::Key_Backspace, nullptr},
      {"NAME", Qt::Key_Delete, " "},
  };
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.typed != nullptr ? " blank" : " cleared"));
    // Each case rebinds the same memo, to a text field or to a memo field; Ctrl+A selects all, so
    // the key empties the whole text.
    m->SetDataField(c.field);
    m->SetDataSource(source_);
    m->SetFocus();
    SendKey(m, Qt::Key_A, QString(), Qt::ControlModifier);
    SendKey(m, c.key);
    if (c.typed != nullptr) Type(m, c.typed);
    ASSERT_EQ(ds_->State(), dsEdit);
    other->SetFocus();
    ds_->Post();
    EXPECT_EQ(F(c.field)->IsNull(), c.typed == nullptr);
    EXPECT_EQ(F(c.field)->AsString(), QString::fromUtf8(c.typed != nullptr ? c.typed : ""));
  }
}

TEST_F(DBMemoTest, AReadOnlyMemoRefusesTyping) {
  auto* m = Make<TDBMemo>("DBMemo1");
  m->SetDataSource(source_);
  m->SetDataField("NOTE");
  m->SetReadOnly(true);
  Show();
  m->SetFocus();
  Type(m, "zz");
  SendKey(m, Qt::Key_Return, "\r");
  EXPECT_EQ(ds_->State(), dsBrowse);
  EXPECT_EQ(m->Lines()->Count(), 2);
}

TEST_F(DBFormTest, DBTextShowsTheDisplayTextOfTheCurrentRecord) {
  auto* t = Make<TDBText>("DBText1");
  t->SetDataSource(source_);
  t->SetDataField("AMOUNT");
  // The caption follows the current record's display text and is empty once the dataset closes.
  EXPECT_EQ(t->Caption(), "10.50");
  ds_->Last();
  EXPECT_EQ(t->Caption(), "5.00");
  ds_->Close();
  EXPECT_EQ(t->Caption(), "");
}

}  // namespace
