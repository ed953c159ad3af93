#pragma once
// Start-up of the screens: their classes for component text and scripts, and their
// compiled-in layouts.
namespace orvscreens {
void Initialize();
}  // namespace orvscreens
