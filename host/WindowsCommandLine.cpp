// Windows hands main() its arguments in the ANSI code page, which cannot hold every file name;
// the wide command line keeps them all.

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>

namespace lvhost
{

juce::StringArray wideCommandLineArguments()
{
    juce::StringArray args;
    int count = 0;

    if (auto** argv = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add (juce::String (argv[i]));
        LocalFree (argv);
    }

    return args;
}

} // namespace lvhost
#endif
