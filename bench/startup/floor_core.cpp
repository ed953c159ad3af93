// Loads Qt Core and exits: the least a Qt program's start can cost.
#include <QtCore/QString>

int main(int argc, char**) { return QString::number(argc).size() > 5 ? 1 : 0; }
