#pragma once
// An event iterator disposed of on every path out of the scope that made it.

#include "platform/sequence/MusicSequence.h"

class ScopedEventIterator {
public:
    // `status` receives the platform's answer; the iterator is usable when it is noErr.
    ScopedEventIterator(MusicTrack track, OSStatus& status) { status = NewMusicEventIterator(track, &iterator_); }
    ~ScopedEventIterator() {
        if (iterator_) DisposeMusicEventIterator(iterator_);
    }
    ScopedEventIterator(const ScopedEventIterator&) = delete;
    ScopedEventIterator& operator=(const ScopedEventIterator&) = delete;

    MusicEventIterator get() const { return iterator_; }

private:
    MusicEventIterator iterator_;
};
