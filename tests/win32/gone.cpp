// The DLL that the unloadable child imports, built away from the programs.
extern "C" __declspec(dllexport) int GoneFunction() { return 0; }
