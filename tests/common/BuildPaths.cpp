// A test program started by hand, outside CTest, finds what CTest hands it: the
// build's resources folder and the source tree, as compiled in. A setting made
// outside wins.

#include <cstdlib>

namespace {
struct BuildPaths {
    BuildPaths() {
        ::setenv("MOQ_RESOURCES_DIR", MOQ_TEST_RESOURCES_DIR, 0);
        ::setenv("MOQ_SOURCE_DIR", MOQ_TEST_SOURCE_DIR, 0);
    }
};
const BuildPaths g_buildPaths;
} // namespace
