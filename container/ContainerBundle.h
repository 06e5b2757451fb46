#pragma once
// The container program's own resources (its loops and manual): the folder
// "Resources" beside the program, else "<prefix>/share/MOQ_Ornitone/Resources"
// when the program is installed under "<prefix>/bin". Tests name a folder.
// A value type; any thread but a render thread.

#include "platform/foundation/URL.h"

#include <optional>
#include <string>

namespace container {

class ContainerBundle {
public:
    // The running program's bundle.
    static ContainerBundle main();
    explicit ContainerBundle(std::optional<foundation::URL> resources) : resources_(std::move(resources)) {}

    std::optional<foundation::URL> resourceURL() const { return resources_; }
    // "<name>.<extension>" in the folder, or none when it is not there. Names
    // that would leave the folder give none.
    std::optional<foundation::URL> URLForResource(const std::string& name, const std::string& extension) const;

private:
    std::optional<foundation::URL> resources_;
};

} // namespace container
