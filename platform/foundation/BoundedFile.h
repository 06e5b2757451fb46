#pragma once
// The one way files from outside are read: a path names what a user chose, which
// may be a FIFO, a device, a folder or a file far larger than anything the reader
// can use. What is not a regular file is refused without ever blocking in open or
// read, a file over the reader's limit is refused before a byte of it is read, and
// the rest is read in one pass. Readers that hand a path to a library check it
// with checkBoundedFile first. Any thread but the render thread.

#include "platform/foundation/PropertyListBounds.h"

#include <cstdint>
#include <string>

namespace foundation {

// The most each kind of outside file may hold. The README states them.
namespace readlimit {
inline constexpr std::uint64_t MB = 1024 * 1024;
// Standard MIDI files, pattern files and the host's MIDI lines.
inline constexpr std::uint64_t MIDI_FILE = 64 * MB;
// A script and its includes, together. The engine library compiles about a megabyte
// a second, and the costliest text the build's bounds let through takes a few times
// that: a larger script would hold up whoever waits for its build.
inline constexpr std::uint64_t SCRIPT = 1 * MB;
// Text opened in the script editor, and folder descriptions.
inline constexpr std::uint64_t TEXT = 16 * MB;
// Property lists: presets, full-state documents and settings (component manifests
// have their own, smaller one). The most the property-list parser takes.
inline constexpr std::uint64_t PROPERTY_LIST = kPropertyListMaxBytes;
// Sound banks, which the synthesizer loads whole.
inline constexpr std::uint64_t SOUND_BANK = 2048 * MB;
// Audio files the engine decodes whole into memory.
inline constexpr std::uint64_t AUDIO_FILE = 1024 * MB;
} // namespace readlimit

enum class FileReadStatus {
    ok,
    missing,        // nothing at the path (or a path through something that is not a folder)
    notRegularFile, // a folder, FIFO, socket or device
    tooLarge,       // more bytes than the reader's limit
    unreadable,     // no permission, or the read itself failed
    pseudoFile,     // on a pseudo file system (proc, sys and the like): refused for a script's paths only
};

// Who named the path. A path a script named is refused, too, when it leads to a
// file on a pseudo file system (SandboxFiles.h): neither the path nor the opened
// descriptor may lie on one, so the file is not even opened.
enum class PathSource { user, script };

// Reads the whole file into `contents` when it is a regular file of at most
// `limit` bytes. Otherwise `contents` is left empty and `error`, when given,
// receives one sentence that names the file and the reason.
FileReadStatus readBoundedFile(const std::string& path, std::uint64_t limit, std::string& contents,
                               std::string* error = nullptr, PathSource source = PathSource::user);

// The same checks without reading: the file is opened (without blocking) and
// closed again, so a library given the path afterwards meets a regular file.
FileReadStatus checkBoundedFile(const std::string& path, std::uint64_t limit, std::string* error = nullptr,
                                PathSource source = PathSource::user);

// The same checks, and the file stays open: `fd` receives a read-only descriptor
// that the caller closes, or -1 when the file is refused. For readers that keep
// what they checked, so that the path is never opened a second time.
FileReadStatus openBoundedFile(const std::string& path, std::uint64_t limit, int& fd, std::string* error = nullptr,
                               PathSource source = PathSource::user);

// A limit as people read it: "64 MB", "3 KB", "100 bytes".
std::string byteCountText(std::uint64_t bytes);

} // namespace foundation
