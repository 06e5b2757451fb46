#pragma once
// Which script a new unit queues first: the installed factory copy
// Documents "MOQ Ornitone/Factory Scripts/default.as", else the resource
// "default.as". Each miss is logged; the caller hands the path to the kernel.

#include <optional>
#include <string>

class DefaultScriptLocator {
public:
    // The path to compile; absent only when the resource folder is unknown too.
    static std::optional<std::string> fromDocuments();
    // The resource "default.as" (handed on even when missing: the kernel's build
    // then reports it); absent when the resource folder is unknown.
    static std::optional<std::string> fromResources();
};
