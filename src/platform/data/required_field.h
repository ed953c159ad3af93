#pragma once
// A field left empty that must be filled: the dataset's own check and a server's refusal of
// the record say it alike.
class TField;

// Puts the cursor on the field and raises EDatabaseError naming it by its caption.
[[noreturn]] void RequiredFieldMissing(TField* field);
