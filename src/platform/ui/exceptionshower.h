#pragma once
// The default exception shower's storage, apart from the event loop (exceptionshower.cpp).
#include "platform/ui/application.h"

const TApplication::TExceptionShower& DefaultExceptionShower();
