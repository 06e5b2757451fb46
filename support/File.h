#pragma once
// Items of the file-tree model: FileBase carries the running number and the
// display flags, File one entry of the file system with the attributes read
// when it was listed. Folders and the tree are in Folder.h and FileTree.h.
// Everything here runs on the main thread.

#include "support/FileTexts.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One attribute value: numbers, texts (the file type) and dates.
using FileAttributeValue = std::variant<std::int64_t, std::string, Date>;
using FileAttributes = std::map<std::string, FileAttributeValue>;

inline const std::string NSFileSystemFileNumber = "NSFileSystemFileNumber";
inline const std::string NSFileSize = "NSFileSize";
inline const std::string NSFileModificationDate = "NSFileModificationDate";
inline const std::string NSFileCreationDate = "NSFileCreationDate";

// "[key: value, ...]" with the keys in order.
std::string describe(const FileAttributes& attributes);

class FileBase {
public:
    FileBase();
    virtual ~FileBase() = default;
    FileBase(const FileBase&) = delete;
    FileBase& operator=(const FileBase&) = delete;

    bool _remote = false;
    bool _expanded = false;
    bool _selected = false;
    std::int64_t _indent = 0;

    std::int64_t getID() const { return _id; }
    std::string getIDFormatted() const;
    virtual void dumpout() const;

protected:
    std::string depthTabs() const { return std::string(static_cast<std::size_t>(_indent), '\t'); }

private:
    std::int64_t _id = -1;
};

class File : public FileBase, public std::enable_shared_from_this<File> {
public:
    File() = default;

    std::int64_t uid = -1;
    std::weak_ptr<File> parent; // the listing folder; it owns this item
    std::string rootpath;
    bool exists = false;
    bool isDirectory = false;
    bool isWritable = false;
    bool isReadeble = false;
    bool isExecutable = false;
    bool isDeleteble = false;
    FileAttributes attributes;

    const std::string& subpath() const { return _subpath; }
    // Also recomputes the depth from the number of components.
    void setSubpath(std::string subpath);

    std::string getFilePath() const;
    std::string getFileName() const;
    std::string getFileExtension() const;
    std::string getParentPath() const;
    std::int64_t getSystemFileNumber() const;
    std::string getSystemFileNumberFormatted() const;
    Date getModificationDate() const;
    std::string getModifiedDateFormatted() const;
    Date getCreationDate() const;
    std::string getCreationDateFormatted() const;
    std::int64_t getFileSize() const;
    std::string getFileSizeFormatted() const;

    virtual void setExpanded(bool value);
    virtual void makeExpandedList(std::vector<std::shared_ptr<File>>& list);
    virtual void findFileWithUID(const std::string& uid, std::shared_ptr<File>& found);

    virtual void xml(std::string& result, std::int64_t indent = 0) const;
    void list(std::string& result) const;
    void dumpout() const override;
    // "<Folder: 0x...>" style text naming the class and the address.
    std::string objectDescription() const;

protected:
    // The lines every file item dumps before anything its own class adds.
    void dumpFileLines() const;
    virtual const char* className() const { return "File"; }

private:
    void setSubpathDepth();
    std::optional<std::int64_t> numberAttribute(const std::string& key) const;
    std::optional<Date> dateAttribute(const std::string& key) const;

    std::string _subpath;
};
