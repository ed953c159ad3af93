#pragma once
// The item lists of the controls (combo and list boxes, memos, radio groups).
#include "platform/rtl/stringlist.h"

#include <functional>

// A string list that tells its control about every change.
class TControlStrings : public TStringList {
 public:
  std::function<void()> OnChanged;

 protected:
  void Changed() override {
    if (OnChanged) OnChanged();
  }
};
