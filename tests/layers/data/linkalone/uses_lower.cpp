// main returns LowerLayerCall() minus 1, which is 0 with lower_used.cpp's definition.
int LowerLayerCall();

int main() { return LowerLayerCall() - 1; }
