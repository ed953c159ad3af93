// The process's access checker and the hook to control captions, apart from
// access_controls.cpp: the script application and the access registry use them also in
// programs without a window, which must not link the control walks beside them.
#include "db/access_controls.h"

namespace {
IAccessChecker* gChecker = nullptr;
orvaccessutils::TCaptionGetter gCaption = nullptr;
}  // namespace

namespace orvaccessutils {

IAccessChecker* AccessChecker() { return gChecker; }
void SetAccessChecker(IAccessChecker* checker) { gChecker = checker; }

IAccessObjects* AccessObjects() {
  return gChecker != nullptr ? gChecker->GetAccessObjects() : nullptr;
}

QString ComponentCaption(TComponent* component) {
  return gCaption != nullptr && component != nullptr ? gCaption(component) : QString();
}

void SetCaptionGetter(TCaptionGetter getter) { gCaption = getter; }

}  // namespace orvaccessutils
