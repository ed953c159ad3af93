// Defines LowerLayerCall as returning 1; main in uses_lower.cpp declares and calls it.
int LowerLayerCall() { return 1; }
