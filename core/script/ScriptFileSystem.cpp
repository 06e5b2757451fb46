#include "core/script/ScriptFile.h"

#include "core/script/ScriptCopyCost.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptFileAccess.h"
#include "platform/dispatch/ScriptMemoryPool.h"
#include "platform/foundation/Descriptor.h"

#include <aswrappedcall.h>
#include <scriptarray.h>
#include <scriptfilesystem.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace AngelScript;
using foundation::Descriptor;

namespace {

CScriptFileSystem* Self(asIScriptGeneric* gen) { return static_cast<CScriptFileSystem*>(gen->GetObject()); }
const std::string& Arg(asIScriptGeneric* gen, asUINT n) { return *static_cast<const std::string*>(gen->GetArgAddress(n)); }

// A path as the add-on takes it: from its current folder unless absolute.
std::string Resolved(asIScriptGeneric* gen, const std::string& path) {
    return ScriptFileAccess::absolute(path, Self(gen)->GetCurrentPath());
}


// A change of one entry inside a place: its folder is opened beneath the place and
// the change is made by name in that folder, so a link or a rename elsewhere on the
// path cannot move it out. 0, or -1.
template <typename Change>
int ChangeEntry(asIScriptGeneric* gen, const char* function, const char* noun, const char* what,
                const std::string& path, Change change) {
    ScriptFileAccess::Entry entry;
    if (!ScriptFileAccess::of(gen)->openEntry(function, noun, what, path, Resolved(gen, path), entry)) return -1;
    Descriptor folder(entry.folder);
    if (change(folder.get(), entry.name.c_str()) == 0) return 0;
    if (errno == ENAMETOOLONG) ScriptFileAccess::of(gen)->refuse(function, noun, path, std::string(what) + ": its name is too long.");
    return -1;
}

// Each folder made counts as one block against the script's write bound.
void MakeDir(asIScriptGeneric* gen) {
    static const char* const FUNCTION = "filesystem::makeDir()";
    ScriptFileAccess* access = ScriptFileAccess::of(gen);
    if (!access->mayWrite(FUNCTION, ScriptFileAccess::BLOCK)) {
        gen->SetReturnDWord(static_cast<asDWORD>(-1));
        return;
    }
    gen->SetReturnDWord(static_cast<asDWORD>(
        ChangeEntry(gen, FUNCTION, "folder", "was not made", Arg(gen, 0), [access](int folder, const char* name) {
            const int made = ::mkdirat(folder, name, S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH);
            if (made == 0) access->wrote(ScriptFileAccess::BLOCK);
            return made;
        })));
}

void RemoveDir(asIScriptGeneric* gen) {
    gen->SetReturnDWord(static_cast<asDWORD>(ChangeEntry(
        gen, "filesystem::removeDir()", "folder", "was not removed", Arg(gen, 0),
        [](int folder, const char* name) { return ::unlinkat(folder, name, AT_REMOVEDIR); })));
}

void DeleteFile(asIScriptGeneric* gen) {
    gen->SetReturnDWord(static_cast<asDWORD>(
        ChangeEntry(gen, "filesystem::deleteFile()", "file", "was not deleted", Arg(gen, 0),
                    [](int folder, const char* name) { return ::unlinkat(folder, name, 0); })));
}

// Both ends lie inside places: what is moved away is changed as much as where it goes.
void Move(asIScriptGeneric* gen) {
    static const char* const FUNCTION = "filesystem::move()";
    ScriptFileAccess* access = ScriptFileAccess::of(gen);
    const std::string& source = Arg(gen, 0);
    const std::string& target = Arg(gen, 1);
    ScriptFileAccess::Entry from, to;
    if (!access->openEntry(FUNCTION, "file or folder", "was not moved", source, Resolved(gen, source), from)) {
        gen->SetReturnDWord(static_cast<asDWORD>(-1));
        return;
    }
    Descriptor fromFolder(from.folder);
    if (!access->openEntry(FUNCTION, "file or folder", "was not moved there", target, Resolved(gen, target), to)) {
        gen->SetReturnDWord(static_cast<asDWORD>(-1));
        return;
    }
    Descriptor toFolder(to.folder);
    // A target that names a folder takes only a folder, as the operating system has it.
    struct stat moved {};
    if (ScriptFileAccess::namesFolder(target) &&
        ::fstatat(fromFolder.get(), from.name.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(moved.st_mode)) {
        access->refuse(FUNCTION, "file or folder", source,
                       "was not moved: it is not a folder, and '" + target + "' names a folder.");
        gen->SetReturnDWord(static_cast<asDWORD>(-1));
        return;
    }
    const int result = ::renameat(fromFolder.get(), from.name.c_str(), toFolder.get(), to.name.c_str());
    gen->SetReturnDWord(static_cast<asDWORD>(result == 0 ? 0 : -1));
}

// Read from anywhere as the `file` type reads; written inside a place, and counted
// against the script's write bound (a copy larger than what is left is not begun).
void CopyFile(asIScriptGeneric* gen) {
    static const char* const FUNCTION = "filesystem::copyFile()";
    ScriptFileAccess* access = ScriptFileAccess::of(gen);
    const std::string& source = Arg(gen, 0);
    const std::string& target = Arg(gen, 1);
    const auto answer = [gen](int result) { gen->SetReturnDWord(static_cast<asDWORD>(result)); };
    Descriptor in(access->openForReading(FUNCTION, source, Resolved(gen, source), UINT64_MAX));
    struct stat from {};
    if (in.get() < 0 || ::fstat(in.get(), &from) != 0) return answer(-1);
    if (!access->mayWrite(FUNCTION, static_cast<std::uint64_t>(from.st_size))) return answer(-1);
    Descriptor out(access->openForWriting(FUNCTION, target, Resolved(gen, target), O_WRONLY | O_CREAT));
    struct stat to {};
    if (out.get() < 0 || ::fstat(out.get(), &to) != 0) return answer(-1);
    if (from.st_dev == to.st_dev && from.st_ino == to.st_ino) return answer(-1); // a copy onto itself empties it
    if (::ftruncate(out.get(), 0) != 0) return answer(-1);
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n == 0) return answer(0);
        if (n < 0) return answer(-1);
        // The file may have grown since it was looked at.
        if (!access->mayWrite(FUNCTION, static_cast<std::uint64_t>(n))) return answer(-1);
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.get(), buffer + done, static_cast<size_t>(n - done));
            if (w <= 0) return answer(-1);
            access->wrote(static_cast<std::uint64_t>(w));
            done += w;
        }
    }
}

// The add-on's listings read on from a folder it could not open (one removed since it
// was made current): an empty list instead. A folder holds as many names as it likes:
// each name is checked against the script's memory budget before it is added (past it
// the script stops), and the list grows by doubling, not one element at a time.
void List(asIScriptGeneric* gen, bool folders) {
    asIScriptEngine* engine = gen->GetEngine();
    CScriptArray* list = CScriptArray::Create(engine->GetTypeInfoByDecl("array<string>"));
    const std::string current = Self(gen)->GetCurrentPath();
    if (DIR* dir = ::opendir(current.c_str())) {
        asUINT reserved = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') continue;
            struct stat info {};
            if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0) continue;
            if (S_ISDIR(info.st_mode) != folders) continue;
            const asUINT count = list->GetSize();
            if (!ScriptMemoryPool::admit(scriptcost::add(ScriptMemoryPool::blockCost(sizeof(std::string)),
                                                         scriptcost::text(name.size()))))
                break;
            if (count == reserved) {
                reserved = count == 0 ? 16 : count * 2;
                list->Reserve(reserved);
            }
            list->Resize(count + 1);
            if (list->GetSize() != count + 1) break; // the array could not grow: it said so
            static_cast<std::string*>(list->At(count))->assign(name);
        }
        ::closedir(dir);
    }
    gen->SetReturnAddress(list);
}

void GetFiles(asIScriptGeneric* gen) { List(gen, false); }
void GetDirs(asIScriptGeneric* gen) { List(gen, true); }

// The add-on asks stat(), which follows the link, and tests a bit that regular files
// have too: lstat() says what is there.
void IsLink(asIScriptGeneric* gen) {
    struct stat info {};
    const std::string path = Resolved(gen, Arg(gen, 0));
    gen->SetReturnByte(::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode));
}

CScriptFileSystem* FileSystemFactory() { return new CScriptFileSystem(); }

void RequireFileSystemType(int result) {
    if (result >= 0) return;
    std::fprintf(stderr, "Assertion failed: the filesystem type could not be registered (%d)\n", result);
    std::abort();
}

void FileSystemMethod(asIScriptEngine* e, const char* declaration, const asSFuncPtr& function, void* auxiliary = nullptr) {
    RequireFileSystemType(e->RegisterObjectMethod("filesystem", declaration, function, asCALL_GENERIC, auxiliary));
}

} // namespace

void RegisterCheckedScriptFileSystem(asIScriptEngine* e, ScriptEngine* host) {
    ScriptFileAccess* access = ScriptFileAccess::attach(e, host);
    // The add-on's declarations, one for one: scripts see the type they always saw.
    RequireFileSystemType(e->RegisterObjectType("filesystem", 0, asOBJ_REF));
    RequireFileSystemType(e->RegisterObjectBehaviour("filesystem", asBEHAVE_FACTORY, "filesystem @f()", WRAP_FN(FileSystemFactory),
                                       asCALL_GENERIC));
    RequireFileSystemType(e->RegisterObjectBehaviour("filesystem", asBEHAVE_ADDREF, "void f()", WRAP_MFN(CScriptFileSystem, AddRef),
                                       asCALL_GENERIC));
    RequireFileSystemType(e->RegisterObjectBehaviour("filesystem", asBEHAVE_RELEASE, "void f()", WRAP_MFN(CScriptFileSystem, Release),
                                       asCALL_GENERIC));
    FileSystemMethod(e, "bool changeCurrentPath(const string &in)", WRAP_MFN(CScriptFileSystem, ChangeCurrentPath));
    FileSystemMethod(e, "string getCurrentPath() const", WRAP_MFN(CScriptFileSystem, GetCurrentPath));
    FileSystemMethod(e, "array<string> @getDirs() const", asFUNCTION(GetDirs));
    FileSystemMethod(e, "array<string> @getFiles() const", asFUNCTION(GetFiles));
    FileSystemMethod(e, "bool isDir(const string &in) const", WRAP_MFN(CScriptFileSystem, IsDir));
    FileSystemMethod(e, "bool isLink(const string &in) const", asFUNCTION(IsLink));
    FileSystemMethod(e, "int64 getSize(const string &in) const", WRAP_MFN(CScriptFileSystem, GetSize));
    FileSystemMethod(e, "int makeDir(const string &in)", asFUNCTION(MakeDir), access);
    FileSystemMethod(e, "int removeDir(const string &in)", asFUNCTION(RemoveDir), access);
    FileSystemMethod(e, "int deleteFile(const string &in)", asFUNCTION(DeleteFile), access);
    FileSystemMethod(e, "int copyFile(const string &in, const string &in)", asFUNCTION(CopyFile), access);
    FileSystemMethod(e, "int move(const string &in, const string &in)", asFUNCTION(Move), access);
    FileSystemMethod(e, "datetime getCreateDateTime(const string &in) const", WRAP_MFN(CScriptFileSystem, GetCreateDateTime));
    FileSystemMethod(e, "datetime getModifyDateTime(const string &in) const", WRAP_MFN(CScriptFileSystem, GetModifyDateTime));
}
