#pragma once
// Installs the shipped "Distribution Folder" (and, on request, a shipped preset
// folder) into the user's Documents folder. An existing installation is never
// overwritten unless asked to recreate it, and a copy is made under a temporary
// name and renamed into place, so a failed copy leaves no half-installed folder.

#include "platform/foundation/URL.h"

#include <optional>
#include <string>

class FileDistributor {
public:
    virtual ~FileDistributor() = default;

    // The working destination of the last operation (see the operations).
    virtual std::optional<foundation::URL> destinationURL() const { return destinationURL_; }
    virtual void setDestinationURL(std::optional<foundation::URL> url) { destinationURL_ = std::move(url); }

    // Copies resources "Distribution Folder" to Documents + subfolder when that
    // does not exist yet (after removing it first when `recreate` is set).
    virtual void provideDistributionFolders(const std::string& subfolder = "", bool recreate = false);
    // Copies resources + resourceFolder to Documents "Presets/Factory".
    virtual void providePresets(const std::string& resourceFolder = "Presets", bool remove = false);

private:
    std::optional<foundation::URL> destinationURL_;
};
