// LowerCallingUp adds one to UpperLayerCall, which upper.cpp defines as returning 2.
int UpperLayerCall();

int LowerCallingUp() { return UpperLayerCall() + 1; }
