#pragma once
// The folders the component registry reads manifests from, in search order.
// With MOQ_COMPONENT_PATH set (colon-separated), those only; else the program's
// own tree, "<executable's folder>/../lib/moqplatform/components" (the build
// tree is laid out alike), then "$XDG_DATA_HOME/moqplatform/components"
// ("~/.local/share/..." by default). A relative folder is ignored: what is
// loaded must not depend on the working directory. An entry of
// MOQ_COMPONENT_PATH that is not used (relative, empty, not a folder) is named in
// `unusedEntries`, one line each saying why.
// Thread contract: any thread (reads the environment and the file system).

#include <string>
#include <vector>

inline constexpr const char* COMPONENT_PATH_SETTING = "MOQ_COMPONENT_PATH";

std::vector<std::string> audioComponentFolders(std::vector<std::string>* unusedEntries = nullptr);
