// A child that Windows finds and starts but that cannot load: it imports a
// DLL that the build puts where the loader does not look. The loader reports
// that in the new process, after CreateProcess has returned.
extern "C" __declspec(dllimport) int GoneFunction();

int main() { return GoneFunction(); }
