#pragma once
// The kinds of published property that hold text: GetStrProp and SetStrProp read and write
// them all as QString. Defined in typinfo.cpp; declared apart from typinfo.h, which most of
// the tree includes.
#include "platform/rtl/classinfo.h"

bool IsStringKind(TTypeKind kind);
