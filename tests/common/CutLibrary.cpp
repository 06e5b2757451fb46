#include "tests/common/CutLibrary.h"

namespace moqtest {

void copyCutLibrary(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(to, CUT_LIBRARY_BYTES);
}

} // namespace moqtest
