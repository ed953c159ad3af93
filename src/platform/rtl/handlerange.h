#pragma once
// The range object handles are given from (see TObject::ObjectHandle).
#include <QtCore/QtGlobal>

// False for a number no object's handle can ever be: handles start far above ordinary
// integers, so a counter or an index written after a name is told from a handle.
bool InHandleRange(qint64 value);
