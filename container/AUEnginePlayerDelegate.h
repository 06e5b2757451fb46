#pragma once
// What the engine player tells its delegate (the main view controller).
// onPlayerStateChanged and onLoop arrive on the main queue; onFileSelect on the
// thread that loads the file.

#include <string>

class AUEnginePlayerDelegate {
public:
    virtual ~AUEnginePlayerDelegate() = default;
    virtual void onPlayerStateChanged(bool playing) = 0;
    virtual void onFileSelect(const std::string& file) = 0;
    virtual void onLoop(long count) = 0;
};
