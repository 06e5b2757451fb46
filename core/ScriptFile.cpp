#include "core/ScriptFile.h"

#include "core/ScriptEngine.h"

#include <aswrappedcall.h>
#include <scriptfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace AngelScript;

namespace {

// The add-on keeps its stream protected and opens it with a blocking fopen: a FIFO
// would hold the calling thread (the render thread, from a render call) until a
// writer came. The stream is opened here instead and handed to the add-on's object.
struct StreamAccess : CScriptFile {
    static FILE*& of(CScriptFile& file) { return file.*(&StreamAccess::file); }
};

// One line naming the file, made on the stack: a render call may be the one refused.
void PrintRefusal(ScriptEngine* host, const std::string& path, const char* reason) {
    char line[4352];
    const int n = std::snprintf(line, sizeof line, "file::open() : ERROR: The file '%s' %s", path.c_str(), reason);
    if (n > 0) host->PrintString(std::string_view(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1)));
}

int OpenChecked(CScriptFile* file, const std::string& path, const std::string& mode, ScriptEngine* host) {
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
        return file->Open(path, mode); // the add-on refuses every other mode itself
    }
    file->Close();

    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // A FIFO without a reader, or a folder opened for writing; anything else
        // (nothing there, no permission) fails quietly, as the add-on's open does.
        if (errno == ENXIO) PrintRefusal(host, path, "could not be opened: it is not a regular file.");
        if (errno == EISDIR) PrintRefusal(host, path, "could not be opened: it is a folder.");
        return -1;
    }
    struct stat info {};
    const char* refusal = nullptr;
    char tooLarge[96];
    if (::fstat(fd, &info) != 0) {
        refusal = "could not be opened.";
    } else if (S_ISDIR(info.st_mode)) {
        refusal = "could not be opened: it is a folder.";
    } else if (!S_ISREG(info.st_mode)) {
        refusal = "could not be opened: it is not a regular file.";
    } else if (flags == O_RDONLY && static_cast<std::uint64_t>(info.st_size) > scriptfile::READ_LIMIT) {
        std::snprintf(tooLarge, sizeof tooLarge, "was not read: it is larger than %llu MB.",
                      static_cast<unsigned long long>(scriptfile::READ_LIMIT >> 20));
        refusal = tooLarge;
    }
    if (refusal) {
        ::close(fd);
        PrintRefusal(host, path, refusal);
        return -1;
    }
    FILE* stream = nullptr;
    if ((mode != "w" || ::ftruncate(fd, 0) == 0) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        stream = ::fdopen(fd, streamMode);
    if (!stream) {
        ::close(fd);
        return -1;
    }
    StreamAccess::of(*file) = stream;
    return 0;
}

void OpenGeneric(asIScriptGeneric* gen) {
    auto* file = static_cast<CScriptFile*>(gen->GetObject());
    const auto* path = static_cast<const std::string*>(gen->GetArgAddress(0));
    const auto* mode = static_cast<const std::string*>(gen->GetArgAddress(1));
    gen->SetReturnDWord(static_cast<asDWORD>(OpenChecked(file, *path, *mode, static_cast<ScriptEngine*>(gen->GetAuxiliary()))));
}

// The add-on sizes the string to the length asked for before it reads: a length past
// what the file holds would take that much memory for nothing. One byte more than is
// left is still asked for, so that a read to the end marks the end as it always did.
std::string ReadString(CScriptFile* file, unsigned int length) {
    const int size = file->GetSize();
    const int pos = file->GetPos();
    const std::uint64_t left = size > pos && pos >= 0 ? static_cast<std::uint64_t>(size - pos) : 0;
    const std::uint64_t most = std::min(left, scriptfile::READ_LIMIT) + 1;
    return file->ReadString(static_cast<unsigned int>(std::min(std::uint64_t{length}, most)));
}

CScriptFile* Factory() { return new CScriptFile(); }

void Require(int result) {
    if (result >= 0) return;
    std::fprintf(stderr, "Assertion failed: the file type could not be registered (%d)\n", result);
    std::abort();
}

void Method(asIScriptEngine* e, const char* declaration, const asSFuncPtr& function, void* auxiliary = nullptr) {
    Require(e->RegisterObjectMethod("file", declaration, function, asCALL_GENERIC, auxiliary));
}

} // namespace

void RegisterCheckedScriptFile(asIScriptEngine* e, ScriptEngine* host) {
    // The add-on's declarations, one for one: scripts see the type they always saw.
    Require(e->RegisterObjectType("file", 0, asOBJ_REF));
    Require(e->RegisterObjectBehaviour("file", asBEHAVE_FACTORY, "file @f()", WRAP_FN(Factory), asCALL_GENERIC));
    Require(e->RegisterObjectBehaviour("file", asBEHAVE_ADDREF, "void f()", WRAP_MFN(CScriptFile, AddRef), asCALL_GENERIC));
    Require(e->RegisterObjectBehaviour("file", asBEHAVE_RELEASE, "void f()", WRAP_MFN(CScriptFile, Release), asCALL_GENERIC));
    Method(e, "int open(const string &in, const string &in)", asFUNCTION(OpenGeneric), host);
    Method(e, "int close()", WRAP_MFN(CScriptFile, Close));
    Method(e, "int getSize() const", WRAP_MFN(CScriptFile, GetSize));
    Method(e, "bool isEndOfFile() const", WRAP_MFN(CScriptFile, IsEOF));
    Method(e, "string readString(uint)", WRAP_OBJ_FIRST(ReadString));
    Method(e, "string readLine()", WRAP_MFN(CScriptFile, ReadLine));
    Method(e, "int64 readInt(uint)", WRAP_MFN(CScriptFile, ReadInt));
    Method(e, "uint64 readUInt(uint)", WRAP_MFN(CScriptFile, ReadUInt));
    Method(e, "float readFloat()", WRAP_MFN(CScriptFile, ReadFloat));
    Method(e, "double readDouble()", WRAP_MFN(CScriptFile, ReadDouble));
    Method(e, "int writeString(const string &in)", WRAP_MFN(CScriptFile, WriteString));
    Method(e, "int writeInt(int64, uint)", WRAP_MFN(CScriptFile, WriteInt));
    Method(e, "int writeUInt(uint64, uint)", WRAP_MFN(CScriptFile, WriteUInt));
    Method(e, "int writeFloat(float)", WRAP_MFN(CScriptFile, WriteFloat));
    Method(e, "int writeDouble(double)", WRAP_MFN(CScriptFile, WriteDouble));
    Method(e, "int getPos() const", WRAP_MFN(CScriptFile, GetPos));
    Method(e, "int setPos(int)", WRAP_MFN(CScriptFile, SetPos));
    Method(e, "int movePos(int)", WRAP_MFN(CScriptFile, MovePos));
    Require(e->RegisterObjectProperty("file", "bool mostSignificantByteFirst", asOFFSET(CScriptFile, mostSignificantByteFirst)));
}
