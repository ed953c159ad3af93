// Loads the shared libraries the tools load (one symbol of each is used, so that none is
// dropped) and exits: the start-up left when the program's own work costs nothing.
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <libpq-fe.h>
#include <zlib.h>

int main(int argc, char**) {
  const void* used[] = {&QWidget::staticMetaObject, &QGuiApplication::staticMetaObject};
  return argc > 5 && used[0] != used[1] ? PQlibVersion() + int(zlibVersion()[0]) : 0;
}
