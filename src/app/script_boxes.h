#pragma once
// The script registry's boxes through the program's logged message boxes.
namespace orvapp {
void ConnectScriptBoxes();
// The message unit's start, then ConnectScriptBoxes: the first step of every start list.
void InitializeMessages();
}  // namespace orvapp
