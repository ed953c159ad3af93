#pragma once
// The script registry's boxes through the program's logged message boxes.
namespace orvapp {
void ConnectScriptBoxes();
}  // namespace orvapp
