#pragma once
// Start-up of the screens: their classes for component text and scripts, and their
// compiled-in layouts.
#include <QtCore/QCoreApplication>

#include <memory>

namespace orvscreens {
void Initialize();
// The Qt application the screens need (widgets), for a main block that knows only QtCore.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv);
}  // namespace orvscreens
