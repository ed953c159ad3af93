#include "platform/data/pqapi.h"

#include "platform/data/dbdriver.h"

#include <dlfcn.h>

namespace {

// The major version is the library's ABI: the name the runtime package installs.
constexpr const char* kLibraryName = "libpq.so.5";

struct Loaded {
  PqApi api;
  QString error;
};

Loaded Load() {
  Loaded out;
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    out.error = QStringLiteral("cannot load %1: %2")
                    .arg(QLatin1String(kLibraryName), QString::fromLocal8Bit(why ? why : ""));
    return out;
  }
  // The handle stays open for the life of the process: connections may outlive any owner.
#define ORV_PQ_BIND(name)                                                                     \
  out.api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                    \
  if (out.api.name == nullptr && out.error.isEmpty())                                          \
    out.error = QStringLiteral("%1 has no %2").arg(QLatin1String(kLibraryName), QLatin1String(#name));
  ORV_PQ_FUNCTIONS(ORV_PQ_BIND)
#undef ORV_PQ_BIND
  return out;
}

}  // namespace

// Asked for at every row read: after the first call, one load of the static's guard (a
// once_flag would cost a call through thread-local storage each time).
const PqApi& Pq() {
  static const Loaded loaded = Load();
  if (!loaded.error.isEmpty()) throw EDbError(loaded.error);
  return loaded.api;
}

void DbLoadDriver() {
  try {
    // The first digest made starts the cryptography library (its configuration and
    // providers): the login's password exchange then only computes. The result is thrown
    // away.
    if (char* made = Pq().PQencryptPassword("", "")) Pq().PQfreemem(made);
  } catch (...) {
    // The first connection raises the load's error itself.
  }
}
