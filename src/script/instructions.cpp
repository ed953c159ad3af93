// The instruction list and the code writer.
#include "instructions.h"

#include "script/symbols.h"

// Builds compiled code by appending instructions to its TICode, tagging each with the current
// statement number. It also keeps a simulated value-stack depth whose high-water mark is
// StackSize. Each Emit method appends one instruction and then moves Depth by the net pushes and
// pops of that kind, so StackSize bounds the stack a run can need. Labels are created first,
// marked referenced by the jumps that use them, and placed before the next instruction written;
// Linked then checks that the two flags agree. The description exposes StackSize, CodeSize and
// LabelCount as read-only properties.
ORV_DESCRIBE(TCodeWriter) {
  c.Prop("StackSize", [](const TCodeWriter* w) { return w->StackSize; });
  c.Prop("CodeSize", [](const TCodeWriter* w) { return w->CodeSize(); });
  c.Prop("LabelCount", [](const TCodeWriter* w) { return w->LabelCount(); });
}

// The entries must stay in the same order as TIKind's enumerators, because the kind's ordinal
// indexes this array directly; a new kind needs its name at the matching position.
QString TIClassName(TIKind kind) {
  static const char* const kNames[] = {"tiValue",    "tiSelf",     "tiOne",      "tiTwo",
                                       "tiArray",    "tiGetVar",   "tiSetVar",   "tiGetParam",
                                       "tiSetParam", "tiGetExt",   "tiSetExt",   "tiConstEntry",
                                       "tiVarEntry", "tiGetArray", "tiSetArray", "tiGoto",
                                       "tiIf",       "tiPop",      "tiFail"};
  return QString::fromLatin1(kNames[int(kind)]);
}

// The index must lie in 0..Count()-1; for example, instruction 5 written during statement 2 shows
// as "2.5".
QString TICode::DisplayName(int index) const {
  return QString::number(Items[size_t(index)].StatementNo) + QLatin1Char('.') +
         QString::number(index);
}

TI& TICode::Append(TIKind kind) {
  // Room for a short routine at once: most formulas are a handful of instructions. A block
  // of at most 1 KB stays in the allocator's quick per-thread lists.
  if (Items.empty()) Items.reserve(1024 / sizeof(TI));
  // The returned reference points into Items, so a later Append that grows the vector invalidates
  // it; callers fill the fields before appending again.
  TI& ins = Items.emplace_back();
  ins.Kind = kind;
  // StatementNo counts the NextStatement calls made so far, so all instructions of one statement
  // share a number.
  ins.StatementNo = StatementCount;
  return ins;
}

// ---- Writer ----------------------------------------------------------------------------------

int TCodeWriter::NewLabel() {
  Code.Labels.emplace_back();
  // A label's number is its position in Labels, so the first label created is 0.
  return LabelCount() - 1;
}

int TCodeWriter::NewJumpLabel() {
  const int label = NewLabel();
  // Because these labels are referenced at birth, Linked fails for them only if they are never
  // placed.
  Code.Labels[size_t(label)].Referenced = true;
  return label;
}

void TCodeWriter::UseLabel(int label) { Code.Labels[size_t(label)].Referenced = true; }

bool TCodeWriter::Linked() const {
  // A label that is placed but unused, or used but never placed, fails the check; an empty label
  // list counts as linked.
  for (const TLabelItem& l : Code.Labels)
    if (l.Exists != l.Referenced) return false;
  return true;
}

void TCodeWriter::EmitValue(const Variant& value) {
  Code.Append(TIKind::tiValue).Value = value;
  IncDepth();
}

void TCodeWriter::EmitSelf() {
  Code.Append(TIKind::tiSelf);
  IncDepth();
}

void TCodeWriter::EmitGetVar(int slot) {
  Code.Append(TIKind::tiGetVar).Arg = slot;
  IncDepth();
}

void TCodeWriter::EmitGetParam(int slot) {
  Code.Append(TIKind::tiGetParam).Arg = slot;
  IncDepth();
}

void TCodeWriter::EmitSetVar(int slot) {
  Code.Append(TIKind::tiSetVar).Arg = slot;
  DecDepth();
}

void TCodeWriter::EmitSetParam(int slot) {
  Code.Append(TIKind::tiSetParam).Arg = slot;
  DecDepth();
}

// Depth is left unchanged: the object is popped and its value pushed in its place.
void TCodeWriter::EmitGetExt(TCompItem* item) { Code.Append(TIKind::tiGetExt).Op.Item = item; }

void TCodeWriter::EmitSetExt(TCompItem* item) {
  Code.Append(TIKind::tiSetExt).Op.Item = item;
  // Both the value and the object are popped and nothing is pushed.
  AdjustDepth(-2);
}

void TCodeWriter::EmitFail(const QString& text, int depthChange) {
  TI& ins = Code.Append(TIKind::tiFail);
  ins.Value = text;
  ins.Arg = depthChange;
  // The failing instruction takes the depth change of the access it replaces, so depth counts for
  // the following code stay as if the access had been written.
  AdjustDepth(depthChange);
}

// One operand is popped and one result pushed, so the depth does not change.
void TCodeWriter::EmitOne(TOneOperation op) { Code.Append(TIKind::tiOne).Op.One = op; }

void TCodeWriter::EmitTwo(TTwoOperation op) {
  Code.Append(TIKind::tiTwo).Op.Two = op;
  DecDepth();
}

void TCodeWriter::EmitArray(int size) {
  Code.Append(TIKind::tiArray).Arg = size;
  // The push is counted before the pops; for size 3 at depth 3, Depth goes to 4 and then to 1, so
  // StackSize records 4.
  IncDepth();
  AdjustDepth(-size);
}

void TCodeWriter::EmitEntry(TEntryItem* entry, int count, const std::vector<TVarRef>& refs,
                            bool varEntry) {
  TI& ins = Code.Append(varEntry ? TIKind::tiVarEntry : TIKind::tiConstEntry);
  ins.Op.Item = entry;
  ins.Arg = count;
  if (varEntry) {
    // RefFirst is this call's offset into the shared VarRefs list; appending keeps each call's
    // refs contiguous.
    ins.RefFirst = int(Code.VarRefs.size());
    ins.RefCount = int(refs.size());
    Code.VarRefs.insert(Code.VarRefs.end(), refs.begin(), refs.end());
  }
  // Depth falls by count only, so the slot under the arguments stays counted.
  AdjustDepth(-count);
}

void TCodeWriter::EmitGetArray(TCompItem* item, int dimCount) {
  TI& ins = Code.Append(TIKind::tiGetArray);
  ins.Op.Item = item;
  ins.Arg = dimCount;
  AdjustDepth(-dimCount);
}

void TCodeWriter::EmitSetArray(TCompItem* item, int dimCount) {
  TI& ins = Code.Append(TIKind::tiSetArray);
  ins.Op.Item = item;
  ins.Arg = dimCount;
  // Two slots plus one per index come off; with two indexes, for example, the depth drops by 4.
  AdjustDepth(-2 - dimCount);
}

// The depth is unchanged, and the label is not marked referenced here, so callers use NewJumpLabel
// or UseLabel.
void TCodeWriter::EmitGoto(int label) { Code.Append(TIKind::tiGoto).Arg = label; }

void TCodeWriter::EmitIf(int label) {
  Code.Append(TIKind::tiIf).Arg = label;
  // The condition is popped whether or not the jump is taken.
  DecDepth();
}

void TCodeWriter::EmitPop() {
  Code.Append(TIKind::tiPop);
  DecDepth();
}
