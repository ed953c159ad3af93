#pragma once
// Administration mode, a process switch set at login for the system user: grids paste and
// fill columns whatever the edit rights say, and "Все поля" is offered. Apart from
// root_environment.h so that the few readers do not rebuild with every change of the
// environment.
namespace orvcls {
extern bool AdminMode;
}  // namespace orvcls
