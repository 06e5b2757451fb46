// moq-probe-library <library> <entry>: loads the library as a host does and looks up
// its entry, so that a host learns in this program's process, not its own, whether
// loading it ends in a fault (LibraryProbe.h). Status 0: it loaded (whether or not
// the entry exists, which the host says itself); LIBRARY_PROBE_REFUSED with the
// loader's text on standard output: the loader refused it. A fault ends it with
// its signal.

#include "platform/audio/LibraryProbe.h"

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <library> <entry>\n", argv[0]);
        return 64;
    }
    dlerror();
    void* handle = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        std::printf("\n%s\n", text ? text : "the loader refused it");
        std::fflush(stdout);
        ::_exit(LIBRARY_PROBE_REFUSED);
    }
    ::dlsym(handle, argv[2]);
    // Nothing of the library runs past its constructors: no destructors, no leak report.
    ::_exit(0);
}
