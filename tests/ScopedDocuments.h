#pragma once

// Points the user's Documents folder at `home`/Documents while it lives, so preset tests never
// touch the real one. JUCE finds Documents through HOME on Linux and through the shell's
// "Personal" folder on Windows, which the shell reads from the user's registry on every call.

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cstdlib>
#endif

namespace lvtest
{

class ScopedDocuments
{
public:
    explicit ScopedDocuments (const juce::File& home)
    {
        // Windows reports no Documents folder at all while it does not exist.
        home.getChildFile ("Documents").createDirectory();

       #if JUCE_WINDOWS
        // The value is the user's, not the process's: test processes running side by side take
        // turns, or one would restore what another had set.
        turn = CreateMutexW (nullptr, FALSE, L"Local\\LurrenVimboTestDocuments");
        WaitForSingleObject (turn, INFINITE);
        RegCreateKeyExW (HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
        DWORD size = sizeof (oldValue);
        hadValue = RegQueryValueExW (key, L"Personal", nullptr, &oldType, oldValue, &size) == ERROR_SUCCESS;
        oldSize = size;
        const auto path = home.getChildFile ("Documents").getFullPathName();
        const auto* wide = path.toWideCharPointer();
        RegSetValueExW (key, L"Personal", 0, REG_SZ, reinterpret_cast<const BYTE*> (wide),
                        (DWORD) ((wcslen (wide) + 1) * sizeof (wchar_t)));
       #else
        if (const char* old = std::getenv ("HOME"))
            oldHome = old;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    ~ScopedDocuments()
    {
       #if JUCE_WINDOWS
        if (hadValue)
            RegSetValueExW (key, L"Personal", 0, oldType, oldValue, oldSize);
        else
            RegDeleteValueW (key, L"Personal");
        RegCloseKey (key);
        ReleaseMutex (turn);
        CloseHandle (turn);
       #else
        if (oldHome.isNotEmpty())
            setenv ("HOME", oldHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
       #endif
    }

    ScopedDocuments (const ScopedDocuments&) = delete;
    ScopedDocuments& operator= (const ScopedDocuments&) = delete;

private:
   #if JUCE_WINDOWS
    static constexpr const wchar_t* keyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HANDLE turn = nullptr;
    HKEY key = nullptr;
    bool hadValue = false;
    DWORD oldType = REG_SZ, oldSize = 0;
    BYTE oldValue[2048] {};
   #else
    juce::String oldHome;
   #endif
};

} // namespace lvtest
