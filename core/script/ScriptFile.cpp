#include "core/script/ScriptFile.h"

#include "core/script/ScriptCopyCost.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptFileAccess.h"
#include "platform/dispatch/ScriptMemoryPool.h"

#include <aswrappedcall.h>
#include <scriptfile.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace AngelScript;

namespace {

// The add-on keeps its stream and count protected and opens the stream with a
// blocking fopen: a FIFO would hold the calling thread (the render thread, from a
// render call) until a writer came. The stream is opened here instead and handed to
// the add-on's object.
struct StreamAccess : CScriptFile {
    static FILE*& of(CScriptFile& file) { return file.*(&StreamAccess::file); }
    static int& refs(CScriptFile& file) { return file.*(&StreamAccess::refCount); }
};

// A stream opened for writing ("w", "a"): no other is opened read and write.
bool ForWriting(FILE* stream) { return (::fcntl(::fileno(stream), F_GETFL) & O_ACCMODE) != O_RDONLY; }

// A read on a file opened for writing reads nothing, and marks the stream's error as a
// failed write does: the mark is taken back, so that it stays the sign of a write that
// did not reach the file (which the next write and the close report).
template <typename Read>
auto KeepingTheWriteMark(CScriptFile* file, Read read) {
    FILE* stream = StreamAccess::of(*file);
    const bool markedBefore = stream && std::ferror(stream);
    auto value = read();
    if (stream && !markedBefore && std::ferror(stream) && ForWriting(stream)) std::clearerr(stream);
    return value;
}

// Closes the file, giving its place among the script's open files back. A file written
// to answers -1, with one line, when what was written did not all reach it: an earlier
// write failed, or what the stream still held could not be written or closed (the
// add-on answers 0 whatever its close met).
int CloseCounted(CScriptFile* file, ScriptFileAccess* access, const char* function) {
    FILE* stream = StreamAccess::of(*file);
    if (!stream) return file->Close();
    access->giveBackOpenFile();
    const bool written = ForWriting(stream);
    const bool failedBefore = written && std::ferror(stream);
    errno = 0;
    const bool flushed = !written || std::fflush(stream) == 0;
    int error = errno;
    StreamAccess::of(*file) = nullptr;
    const bool closed = std::fclose(stream) == 0;
    if (!closed && error == 0) error = errno;
    if (!written || (!failedBefore && flushed && closed)) return 0;
    access->lost(function, "What was written did not all reach the file", failedBefore && flushed && closed ? 0 : error);
    return -1;
}

int OpenChecked(CScriptFile* file, const std::string& path, const std::string& mode, ScriptFileAccess* access) {
    static const char* const FUNCTION = "file::open()";
    int flags = 0;
    const char* streamMode = nullptr;
    if (mode == "r") {
        flags = O_RDONLY;
        streamMode = "rb";
    } else if (mode == "w") {
        flags = O_WRONLY | O_CREAT; // truncated once it is known to be a regular file
        streamMode = "wb";
    } else if (mode == "a") {
        flags = O_WRONLY | O_CREAT | O_APPEND;
        streamMode = "ab";
    } else {
        CloseCounted(file, access, FUNCTION); // as the add-on does before it refuses every other mode
        return -1;
    }
    CloseCounted(file, access, FUNCTION);
    if (!access->takeOpenFile(FUNCTION, path)) return -1;

    // Read anywhere (a regular file on no pseudo file system, of at most the read
    // limit); written only inside the places the sandbox grants.
    const std::string absolute = ScriptFileAccess::absolute(path);
    const int fd = flags == O_RDONLY ? access->openForReading(FUNCTION, path, absolute, scriptfile::READ_LIMIT)
                                     : access->openForWriting(FUNCTION, path, absolute, flags);
    FILE* stream = nullptr;
    if (fd >= 0 && (mode != "w" || ::ftruncate(fd, 0) == 0) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        stream = ::fdopen(fd, streamMode);
    if (!stream) {
        if (fd >= 0) ::close(fd);
        access->giveBackOpenFile();
        return -1;
    }
    StreamAccess::of(*file) = stream;
    return 0;
}

void OpenGeneric(asIScriptGeneric* gen) {
    auto* file = static_cast<CScriptFile*>(gen->GetObject());
    const auto* path = static_cast<const std::string*>(gen->GetArgAddress(0));
    const auto* mode = static_cast<const std::string*>(gen->GetArgAddress(1));
    gen->SetReturnDWord(static_cast<asDWORD>(OpenChecked(file, *path, *mode, ScriptFileAccess::of(gen))));
}

void CloseGeneric(asIScriptGeneric* gen) {
    gen->SetReturnDWord(static_cast<asDWORD>(
        CloseCounted(static_cast<CScriptFile*>(gen->GetObject()), ScriptFileAccess::of(gen), "file::close()")));
}

// The last reference closes the file (the add-on's destructor does): its place is
// given back first.
void ReleaseGeneric(asIScriptGeneric* gen) {
    auto* file = static_cast<CScriptFile*>(gen->GetObject());
    if (StreamAccess::refs(*file) == 1 && StreamAccess::of(*file)) ScriptFileAccess::of(gen)->giveBackOpenFile();
    file->Release();
}

// What a write of `bytes` counts: the growth of the file when a position past its end
// leaves a gap that the disk fills. The file's end on disk is compared once what the
// stream holds is flushed, and only when the write may lie past it.
std::uint64_t WriteCost(FILE* stream, std::uint64_t bytes) {
    const long position = std::ftell(stream);
    if (position < 0) return bytes;
    const auto at = static_cast<std::uint64_t>(position);
    if (ScriptFileAccess::cost(::fileno(stream), at, bytes) == bytes) return bytes;
    if (std::fflush(stream) != 0) return bytes;
    return ScriptFileAccess::cost(::fileno(stream), at, bytes);
}

// A write reached the file once the stream has handed it to the system: each write is
// flushed at once, so that one the file did not take (a full disk, a file-size limit)
// answers -1 with one line, rather than the loss showing only at close, or never.
// `written`: the stream took the whole write (errno says why not, when it did not).
// The line is said once a file: `failedBefore` (the stream's error mark before this
// write) keeps a loop of writes on a full disk from crowding out the script's lines.
bool Reached(asIScriptGeneric* gen, const char* function, FILE* stream, bool written, bool failedBefore) {
    if (written) {
        errno = 0;
        if (std::fflush(stream) == 0) return true;
    }
    if (!failedBefore) ScriptFileAccess::of(gen)->lost(function, "The write did not reach the file", errno);
    return false;
}

// Writes count against the script's bound before they are made; a write past it
// makes nothing and answers -1. The add-on's binary writes take at most 8 bytes
// (it writes more only from past the end of its buffer).
void WriteStringGeneric(asIScriptGeneric* gen) {
    static const char* const FUNCTION = "file::writeString()";
    auto* file = static_cast<CScriptFile*>(gen->GetObject());
    const auto* text = static_cast<const std::string*>(gen->GetArgAddress(0));
    int result = -1;
    if (FILE* stream = StreamAccess::of(*file)) {
        const std::uint64_t cost = WriteCost(stream, text->size());
        if (ScriptFileAccess::of(gen)->mayWrite(FUNCTION, cost)) {
            const bool failedBefore = std::ferror(stream);
            errno = 0;
            result = file->WriteString(*text);
            if (result > 0) ScriptFileAccess::of(gen)->wrote(cost - text->size() + static_cast<std::uint64_t>(result));
            if (!Reached(gen, FUNCTION, stream, static_cast<std::size_t>(result) == text->size(), failedBefore))
                result = -1;
        }
    }
    gen->SetReturnDWord(static_cast<asDWORD>(result));
}

// The add-on's binary writes answer 1 when written (0 for no bytes).
template <typename Value>
int WriteCounted(asIScriptGeneric* gen, const char* function, asUINT bytes,
                 int (CScriptFile::*write)(Value, asUINT), Value value) {
    auto* file = static_cast<CScriptFile*>(gen->GetObject());
    bytes = std::min<asUINT>(bytes, 8);
    FILE* stream = StreamAccess::of(*file);
    if (!stream) return 0;
    const std::uint64_t cost = WriteCost(stream, bytes);
    if (!ScriptFileAccess::of(gen)->mayWrite(function, cost)) return -1;
    const bool failedBefore = std::ferror(stream);
    errno = 0;
    const int result = (file->*write)(value, bytes);
    if (result > 0) ScriptFileAccess::of(gen)->wrote(cost);
    if (bytes > 0 && !Reached(gen, function, stream, result == 1, failedBefore)) return -1;
    return result;
}

void WriteIntGeneric(asIScriptGeneric* gen) {
    const auto value = static_cast<asINT64>(gen->GetArgQWord(0));
    gen->SetReturnDWord(static_cast<asDWORD>(
        WriteCounted<asINT64>(gen, "file::writeInt()", gen->GetArgDWord(1), &CScriptFile::WriteInt, value)));
}

void WriteUIntGeneric(asIScriptGeneric* gen) {
    const asQWORD value = gen->GetArgQWord(0);
    gen->SetReturnDWord(static_cast<asDWORD>(
        WriteCounted<asQWORD>(gen, "file::writeUInt()", gen->GetArgDWord(1), &CScriptFile::WriteUInt, value)));
}

// Floating-point values are written as the unsigned integer of their bits, in the
// file's byte order: the add-on's own float write shifts by half a byte per byte when
// the most significant byte comes first, and writes 00 00 00 00 for 1.0.
void WriteFloatGeneric(asIScriptGeneric* gen) {
    const asQWORD bits = std::bit_cast<std::uint32_t>(gen->GetArgFloat(0));
    gen->SetReturnDWord(
        static_cast<asDWORD>(WriteCounted<asQWORD>(gen, "file::writeFloat()", 4, &CScriptFile::WriteUInt, bits)));
}

void WriteDoubleGeneric(asIScriptGeneric* gen) {
    const asQWORD bits = std::bit_cast<std::uint64_t>(gen->GetArgDouble(0));
    gen->SetReturnDWord(
        static_cast<asDWORD>(WriteCounted<asQWORD>(gen, "file::writeDouble()", 8, &CScriptFile::WriteUInt, bits)));
}

// The add-on sizes the string to the length asked for before it reads: a length past
// what the file holds would take that much memory for nothing. One byte more than is
// left is still asked for, so that a read to the end marks the end as it always did.
// Past what the script's memory budget allows, nothing is read (the script stops).
std::string ReadString(CScriptFile* file, unsigned int length) {
    const int size = file->GetSize();
    const int pos = file->GetPos();
    const std::uint64_t left = size > pos && pos >= 0 ? static_cast<std::uint64_t>(size - pos) : 0;
    const std::uint64_t most = std::min(left, scriptfile::READ_LIMIT) + 1;
    const auto asked = static_cast<unsigned int>(std::min(std::uint64_t{length}, most));
    if (!ScriptMemoryPool::admit(scriptcost::text(asked))) return std::string();
    return KeepingTheWriteMark(file, [&] { return file->ReadString(asked); });
}

// The add-on grows the line as it reads it, however long it is: the line is measured
// first, and one longer than the script's memory budget allows is not read.
std::string ReadLineMeasured(CScriptFile* file) {
    if (FILE* stream = StreamAccess::of(*file)) {
        const long start = std::ftell(stream);
        if (start >= 0) {
            std::size_t length = 0;
            for (int c = std::getc(stream); c != EOF; c = std::getc(stream))
                if (++length, c == '\n') break;
            std::fseek(stream, start, SEEK_SET);
            if (!ScriptMemoryPool::admit(scriptcost::text(length))) return std::string();
        }
    }
    return file->ReadLine();
}

std::string ReadLine(CScriptFile* file) {
    return KeepingTheWriteMark(file, [file] { return ReadLineMeasured(file); });
}

// The add-on's reads of numbers, each keeping the write mark.
asINT64 ReadIntFromFile(CScriptFile* file, asUINT bytes) {
    return KeepingTheWriteMark(file, [&] { return file->ReadInt(bytes); });
}
asQWORD ReadUIntFromFile(CScriptFile* file, asUINT bytes) {
    return KeepingTheWriteMark(file, [&] { return file->ReadUInt(bytes); });
}
float ReadFloatFromFile(CScriptFile* file) { return KeepingTheWriteMark(file, [file] { return file->ReadFloat(); }); }
double ReadDoubleFromFile(CScriptFile* file) { return KeepingTheWriteMark(file, [file] { return file->ReadDouble(); }); }

CScriptFile* FileFactory() { return new CScriptFile(); }

void RequireFileType(int result) {
    if (result >= 0) return;
    std::fprintf(stderr, "Assertion failed: the file type could not be registered (%d)\n", result);
    std::abort();
}

void FileMethod(asIScriptEngine* e, const char* declaration, const asSFuncPtr& function, void* auxiliary = nullptr) {
    RequireFileType(e->RegisterObjectMethod("file", declaration, function, asCALL_GENERIC, auxiliary));
}

} // namespace

void RegisterCheckedScriptFile(asIScriptEngine* e, ScriptEngine* host) {
    ScriptFileAccess* access = ScriptFileAccess::attach(e, host);
    // The add-on's declarations, one for one: scripts see the type they always saw.
    RequireFileType(e->RegisterObjectType("file", 0, asOBJ_REF));
    RequireFileType(e->RegisterObjectBehaviour("file", asBEHAVE_FACTORY, "file @f()", WRAP_FN(FileFactory), asCALL_GENERIC));
    RequireFileType(e->RegisterObjectBehaviour("file", asBEHAVE_ADDREF, "void f()", WRAP_MFN(CScriptFile, AddRef), asCALL_GENERIC));
    RequireFileType(e->RegisterObjectBehaviour("file", asBEHAVE_RELEASE, "void f()", asFUNCTION(ReleaseGeneric), asCALL_GENERIC,
                                       access));
    FileMethod(e, "int open(const string &in, const string &in)", asFUNCTION(OpenGeneric), access);
    FileMethod(e, "int close()", asFUNCTION(CloseGeneric), access);
    FileMethod(e, "int getSize() const", WRAP_MFN(CScriptFile, GetSize));
    FileMethod(e, "bool isEndOfFile() const", WRAP_MFN(CScriptFile, IsEOF));
    FileMethod(e, "string readString(uint)", WRAP_OBJ_FIRST(ReadString));
    FileMethod(e, "string readLine()", WRAP_OBJ_FIRST(ReadLine));
    FileMethod(e, "int64 readInt(uint)", WRAP_OBJ_FIRST(ReadIntFromFile));
    FileMethod(e, "uint64 readUInt(uint)", WRAP_OBJ_FIRST(ReadUIntFromFile));
    FileMethod(e, "float readFloat()", WRAP_OBJ_FIRST(ReadFloatFromFile));
    FileMethod(e, "double readDouble()", WRAP_OBJ_FIRST(ReadDoubleFromFile));
    FileMethod(e, "int writeString(const string &in)", asFUNCTION(WriteStringGeneric), access);
    FileMethod(e, "int writeInt(int64, uint)", asFUNCTION(WriteIntGeneric), access);
    FileMethod(e, "int writeUInt(uint64, uint)", asFUNCTION(WriteUIntGeneric), access);
    FileMethod(e, "int writeFloat(float)", asFUNCTION(WriteFloatGeneric), access);
    FileMethod(e, "int writeDouble(double)", asFUNCTION(WriteDoubleGeneric), access);
    FileMethod(e, "int getPos() const", WRAP_MFN(CScriptFile, GetPos));
    FileMethod(e, "int setPos(int)", WRAP_MFN(CScriptFile, SetPos));
    FileMethod(e, "int movePos(int)", WRAP_MFN(CScriptFile, MovePos));
    RequireFileType(e->RegisterObjectProperty("file", "bool mostSignificantByteFirst", asOFFSET(CScriptFile, mostSignificantByteFirst)));
}
