// Loads the Windows module as a VST3 host does and checks its Windows entry points: InitDll and
// ExitDll return true around a factory that GetPluginFactory hands out.
#include <windows.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <cstdio>

namespace
{
int failures = 0;

// Prints one line per check and counts a failure without stopping, so later checks still run; main
// turns any count above zero into exit code 1.
void check (bool ok, const char* what)
{
    std::printf ("%s: %s\n", ok ? "ok" : "FAILED", what);
    failures += ok ? 0 : 1;
}
} // namespace

int wmain (int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::printf ("usage: lv_module_entry_check MODULE\n");
        // Exit code 2 marks a wrong call, apart from the 1 of a failed check.
        return 2;
    }

    HMODULE module = LoadLibraryW (argv[1]);
    check (module != nullptr, "the module loads");
    if (module == nullptr)
        return 1;

    using EntryFn = bool (*)();
    using FactoryFn = Steinberg::IPluginFactory* (*)();
    auto initDll = reinterpret_cast<EntryFn> (GetProcAddress (module, "InitDll"));
    auto exitDll = reinterpret_cast<EntryFn> (GetProcAddress (module, "ExitDll"));
    auto getFactory = reinterpret_cast<FactoryFn> (GetProcAddress (module, "GetPluginFactory"));
    check (initDll != nullptr && exitDll != nullptr && getFactory != nullptr, "InitDll, ExitDll and GetPluginFactory are exported");
    // The three pointers are called below, so a missing export ends the run here, after the line
    // above has reported it.
    if (initDll == nullptr || exitDll == nullptr || getFactory == nullptr)
        return 1;

    check (initDll(), "InitDll returns true");

    Steinberg::IPluginFactory* factory = getFactory();
    check (factory != nullptr, "GetPluginFactory gives a factory");
    // The factory's code lives in the module, so the reference goes back before ExitDll runs and
    // FreeLibrary unmaps that code.
    if (factory != nullptr)
        factory->release();

    check (exitDll(), "ExitDll returns true");
    FreeLibrary (module);
    return failures == 0 ? 0 : 1;
}
