// MinGW builds only. JUCE includes <jpeglib.h> inside its own namespace and then names
// jpeglibNamespace::boolean, but a Windows libjpeg leaves `boolean` to <rpcndr.h> at global
// scope once that header has been read. Declaring the same type again here puts it in
// whichever scope includes this header.
#include_next <jpeglib.h>

#ifdef __cplusplus
typedef unsigned char boolean;
#endif
