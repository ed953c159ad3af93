#pragma once
// Which components hear of components inserted into their owner. An owner of many
// components tells only these of each insertion (all of them hear of removals): telling
// every owned component of every insertion made filling an owner quadratic. Containers
// that pass insertions on to what they hold (forms, frames, data modules) register here.
#include "platform/rtl/classinfo.h"

void HearInsertsIntoOwner(TClass cls);
