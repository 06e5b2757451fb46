#pragma once
// How a file chosen in the script browser leaves it: the plug-in view controller
// implements this. Called on the main thread, after the browser has gone.

#include "platform/foundation/URL.h"

#include <string>

class FileViewControllerScriptDelegate {
public:
    virtual ~FileViewControllerScriptDelegate() = default;
    virtual void onLoadScript(const std::string& path) = 0;
    virtual void onOpenModule(const std::string& path) = 0;
    virtual void onOpenDocument(const foundation::URL& url) = 0;
    virtual void onExportScript(const std::string& path) = 0;
    virtual void onCreateScript(const std::string& path) = 0;
};
