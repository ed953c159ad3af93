// Defines UpperLayerCall as returning 2; lower_calls_up.cpp declares and calls it.
int UpperLayerCall() { return 2; }
