// Links the static MinGW expat the way the plug-in does and parses a small state-like document:
// a missing XML_STATIC or a wrong library fails at link time, a broken build here.
#include <expat.h>
#include <cstdio>
#include <cstring>

int main()
{
    const char text[] = "<LurrenVimbo><SLOTS pull=\"2\"><SLOT type=\"12\"/><SLOT type=\"3\"/></SLOTS></LurrenVimbo>";
    int elements = 0;

    XML_Parser parser = XML_ParserCreate ("UTF-8");
    XML_SetUserData (parser, &elements);
    XML_SetStartElementHandler (parser, [] (void* data, const XML_Char*, const XML_Char**) { ++*static_cast<int*> (data); });
    const bool parsed = XML_Parse (parser, text, (int) std::strlen (text), 1) == XML_STATUS_OK;
    XML_ParserFree (parser);

    std::printf ("expat %s: %d elements\n", XML_ExpatVersion(), elements);
    return parsed && elements == 4 ? 0 : 1;
}
