// Variant tests, file helpers, the dialog helpers and the cell-text layout.
#include "platform/ui/dialogservice.h"
#include "core/routines.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/tobject.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace orvlib;

TEST(VariantTests, EmptyNullAndKeys) {
  // An interface variant holding nullptr counts as empty, while 0 and "" do not.
  EXPECT_TRUE(VarIsEmptyOrNull(Variant()));
  EXPECT_TRUE(VarIsEmptyOrNull(Null()));
  EXPECT_TRUE(VarIsEmptyOrNull(Variant::FromInterface(nullptr)));
  EXPECT_FALSE(VarIsEmptyOrNull(Variant(0)));
  EXPECT_FALSE(VarIsEmptyOrNull(Variant("")));

  // A key is empty when it is empty or null itself, or an array whose elements all are; a
  // zero-length array (bounds 0 to -1) counts as empty too.
  EXPECT_TRUE(VarIsEmptyKey(VarArrayOf({Null(), Variant()})));
  EXPECT_FALSE(VarIsEmptyKey(VarArrayOf({Null(), Variant(5)})));
  EXPECT_TRUE(VarIsEmptyKey(VarArrayCreate(0, -1)));
  EXPECT_TRUE(VarIsEmptyKey(VarArrayCreate(3, 4)));  // any low bound
  EXPECT_FALSE(VarIsEmptyKey(Variant(0)));
  EXPECT_TRUE(VarIsEmptyKey(Null()));

  std::vector<Variant> values = {Variant(1), Variant("x")};
  // ClearVars empties every element in place.
  ClearVars(values);
  EXPECT_TRUE(values[0].IsEmpty() && values[1].IsEmpty());
}

TEST(VariantTests, CheckVarConvertibleRaisesOnlyForImpossibleConversions) {
  const Variant a = Null(), b(5);
  // Null against an integer converts; of these cases only null against an array raises
  // EVariantError.
  EXPECT_NO_THROW(CheckVarConvertible(a, b));
  EXPECT_TRUE(a.IsNull());  // neither side changes
  EXPECT_NO_THROW(CheckVarConvertible(Variant("x"), Variant()));
  EXPECT_NO_THROW(CheckVarConvertible(Variant(1), Variant(2)));
  EXPECT_THROW(CheckVarConvertible(Null(), VarArrayOf({Variant(1)})), EVariantError);
}

TEST(VariantTests, CompareFloatAndSqrPow) {
  struct Case {
    double a, b;
    int expected;
  };
  // Values within 0.0001 compare equal: 1.00005 vs 1 and 0.0001 vs 0 give 0, while 0.00011 vs 0
  // gives 1.
  const Case cases[] = {{1, 1, 0},       {1.00005, 1, 0},  {0.0001, 0, 0}, {0, 0.0001, 0},
                        {0.00011, 0, 1}, {0, 0.00011, -1}, {-5, 5, -1},    {5, -5, 1}};
  for (const Case& c : cases) EXPECT_EQ(CompareFloat(c.a, c.b), c.expected) << c.a << " " << c.b;

  EXPECT_NEAR(SqrPow(2, 3), 8, 1e-12);
  EXPECT_NEAR(SqrPow(9, 0.5), 3, 1e-12);
  EXPECT_EQ(SqrPow(0, 2), 0);
  // A negative base, and zero raised to a negative power, raise EInvalidOp; zero to a positive
  // power gives 0.
  EXPECT_THROW(SqrPow(-1, 2), EInvalidOp);
  EXPECT_THROW(SqrPow(0, -1), EInvalidOp);
}

TEST(FileHelpers, ProgramFolderAndAppFileNames) {
  const QString folder = ProgramFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.endsWith('/'));
  EXPECT_TRUE(ProgramFileName().startsWith(folder));

  const QString existing = testsupport::TempFolder() + "/present.txt";
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // An existing path comes back unchanged; a name that does not exist is joined to the program
  // folder, which already ends in '/'.
  EXPECT_EQ(ExpandAppFileName(existing), existing);
  EXPECT_EQ(ExpandAppFileName("no-such-file.cfg"), folder + "no-such-file.cfg");
}

TEST(DialogHelpers, AnswersComeFromTheService) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  QStringList chosen;
  // The headless service records every request in Requests and answers through the responder; the
  // open-file answer is whatever chosen holds at the call.
  dialogs.SetResponder([&](const TDialogRequest& r) {
    TDialogAnswer a;
    if (r.Kind == TDialogKind::OpenFile) a.Files = chosen;
    if (r.Kind == TDialogKind::ConfirmYesNo) a.Button = r.Text == "yes?" ? idYes : idNo;
    return a;
  });

  chosen = {"/a/one.txt"};
  EXPECT_EQ(SelectFile("Text (*.txt)|*.txt"), "/a/one.txt");
  chosen = {"/a/one.txt", "/a/two.txt"};
  // Each selected file is followed by "\r\n", the last one too.
  EXPECT_EQ(SelectFiles("*.*"), "/a/one.txt\r\n/a/two.txt\r\n");
  chosen = {};
  // No chosen file gives an empty result.
  EXPECT_EQ(SelectFile("*.*"), "");

  ASSERT_EQ(dialogs.Requests.size(), 3u);
  EXPECT_EQ(dialogs.Requests[0].Text, "Text (*.txt)|*.txt");
  // A single selection asks with ofHideReadOnly and ofEnableSizing, a multiple one with
  // ofAllowMultiSelect only.
  EXPECT_EQ(dialogs.Requests[0].Flags, OpenOptionBits({ofHideReadOnly, ofEnableSizing}));
  EXPECT_EQ(dialogs.Requests[1].Flags, OpenOptionBits({ofAllowMultiSelect}));

  // DlgYN is true only for idYes, which the responder gives just for the text "yes?".
  EXPECT_TRUE(DlgYN("yes?"));
  EXPECT_FALSE(DlgYN("no?"));
}

TEST(CellText, RectangleFollowsAlignmentAndLayout) {
  const TRect cell{10, 20, 110, 40};  // 100 x 20
  struct Case {
    TAlignment alignment;
    TTextLayout layout;
    int width, height;
    TRect expected;
  };
  const Case cases[] = {
      {taLeftJustify, tlTop, 30, 10, {13, 23, 107, 40}},
      {taRightJustify, tlBottom, 30, 10, {76, 20, 106, 37}},
      {taCenter, tlCenter, 30, 10, {43, 25, 107, 40}},
      {taCenter, tlCenter, 33, 13, {42, 24, 107, 40}},
      // Text wider than the cell keeps its right edge and is clipped on the left.
      {taRightJustify, tlTop, 200, 10, {-94, 23, 106, 40}},
  };
  for (const Case& c : cases) {
    // Traced on the 100 x 20 cell: left/top starts 3 in (13, 23) and ends 3 before the right edge,
    // 107; right/bottom ends 4 before the right edge, so 106 − 30 = 76, and 3 above the bottom,
    // 37; text 200 wide right-aligned starts at 106 − 200 = −94.
    const TRect r = CellTextRect(cell, c.width, c.height, c.alignment, c.layout);
    EXPECT_EQ(r, c.expected) << c.alignment << "/" << c.layout;
  }
  // A cell narrower than its margins collapses: nothing is drawn.
  EXPECT_EQ(CellTextRect({0, 0, 4, 4}, 5, 5, taLeftJustify, tlTop), (TRect{3, 3, 3, 4}));
}

TEST(SharedBitmap, LivesFromFirstAcquireToLastRelease) {
  int made = 0;
  // The factory counts its calls, so made shows each time the shared object is created anew.
  SetSharedBitmapFactory([&made] {
    ++made;
    return new TObject;
  });
  // Acquire counts users: the first acquire creates the object, later ones reuse it, and it goes
  // away only when the count returns to zero.
  AcquireSharedBitmap();
  TObject* first = SharedBitmap();
  ASSERT_NE(first, nullptr);
  AcquireSharedBitmap();
  EXPECT_EQ(SharedBitmap(), first);
  ReleaseSharedBitmap();
  EXPECT_EQ(SharedBitmap(), first);
  ReleaseSharedBitmap();
  EXPECT_EQ(SharedBitmap(), nullptr);
  EXPECT_EQ(SharedBitmapUsers(), 0);
  ReleaseSharedBitmap();  // unbalanced: nothing happens
  EXPECT_EQ(SharedBitmapUsers(), 0);
  AcquireSharedBitmap();
  // Two objects in all: one for the first acquire pair, another after the count fell to zero.
  EXPECT_EQ(made, 2);
  ReleaseSharedBitmap();
  // Clears the factory so it does not outlive made, which its lambda captures by reference.
  SetSharedBitmapFactory(nullptr);
}

TEST(DialogHelpers, ActionsUpdateBeforeAnswering) {
  struct Action {
    bool enabled = false, visible = true;
    int updates = 0;
    bool enableOnUpdate = true;
    void Update() {
      ++updates;
      if (enableOnUpdate) enabled = true;
    }
    bool Enabled() const { return enabled; }
    bool Visible() const { return visible; }
  };
  Action a;
  // ActionAvailable calls Update first and then needs both Enabled and Visible; a null action
  // counts as available.
  EXPECT_TRUE(ActionAvailable(&a));  // enabled by its own update
  EXPECT_EQ(a.updates, 1);
  a.visible = false;
  EXPECT_FALSE(ActionAvailable(&a));
  EXPECT_FALSE(ActionVisible(&a));
  Action hidden{false, true, 0, false};
  // hidden never enables itself, so it stays unavailable though visible.
  EXPECT_FALSE(ActionAvailable(&hidden));
  EXPECT_TRUE(ActionVisible(&hidden));
  EXPECT_TRUE(ActionAvailable<Action>(nullptr));
}
