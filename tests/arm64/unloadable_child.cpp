// A child that Windows finds and starts but that cannot load: it imports a
// DLL that exists nowhere. The loader reports that in the new process,
// after CreateProcess has returned.
#include <windows.h>

extern "C" __declspec(dllimport) int GoneFunction();

extern "C" void UnloadableStart() { ExitProcess(GoneFunction()); }
