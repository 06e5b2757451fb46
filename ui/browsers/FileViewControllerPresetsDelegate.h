#pragma once
// How the preset browser reports: the plug-in view controller implements this.
// Main thread. A selection is reported while the browser is still shown; Save,
// Import and an export once it has gone.

#include <cstdint>
#include <string>

class FileViewControllerPresetsDelegate {
public:
    virtual ~FileViewControllerPresetsDelegate() = default;
    // `index` counts visible rows; `path` is the chosen file's full path.
    virtual void onPresetFileSelect(std::int64_t index, const std::string& path) = 0;
    virtual void onPresetFileSave() = 0;
    virtual void onPresetFileImport() = 0;
    virtual void onPresetFileExport(const std::string& file) = 0;
};
