/*
 * Gives each FileBase the next value of a process-wide counter as its id. A File derives its depth
 * from its subpath and answers file-number, size and date queries from the attribute map filled
 * when it was listed. The dump, xml and list methods turn an item into one-line tag texts, which
 * are either printed through filetexts::printLine or appended to the caller's string.
 * findFileWithUID and makeExpandedList hand out shared_from_this(), so the item must already be
 * owned by a shared_ptr when they run.
 */
#include "support/File.h"

#include "platform/foundation/CLocale.h"

#include <atomic>
#include <cstdio>

using filetexts::printLine;

namespace {
// The pre-increment in the constructor makes the first id 1, and each later item gets the next
// number.
std::atomic<std::int64_t> gItemCount{0};

const char* boolText(bool value) { return value ? "true" : "false"; }

// The text is chosen by the alternative the variant holds; a string is returned as stored.
std::string describe(const FileAttributeValue& value) {
    if (auto n = std::get_if<std::int64_t>(&value)) return filetexts::decimal(*n);
    if (auto d = std::get_if<Date>(&value)) return filetexts::dateDescription(*d);
    return std::get<std::string>(value);
}
} // namespace

std::string describe(const FileAttributes& attributes) {
    std::string text = "[";
    for (const auto& [key, value] : attributes) {
        // The text grows past "[" only after the first pair, so the separator goes between pairs:
        // {a: 1, b: 2} gives "[a: 1, b: 2]".
        if (text.size() > 1) text += ", ";
        text += key + ": " + describe(value);
    }
    return text + "]";
}

FileBase::FileBase() { _id = ++gItemCount; }

std::string FileBase::getIDFormatted() const { return filetexts::decimal(_id); }

void FileBase::dumpout() const {
    printLine(depthTabs() + "<item id=" + getIDFormatted() + " _remote='" + boolText(_remote) + "' _expanded='" +
              boolText(_expanded) + "' _selected='" + boolText(_selected) + "' _indent='" +
              filetexts::decimal(_indent) + "' />");
}

void File::setSubpath(std::string subpath) {
    _subpath = std::move(subpath);
    setSubpathDepth();
}

void File::setSubpathDepth() {
    // The depth is the component count minus one, so a subpath of three components gets depth 2;
    // an empty subpath gets 0, and the clamp keeps a zero count from giving -1.
    _indent = _subpath.empty() ? 0 : static_cast<std::int64_t>(filetexts::pathComponentCount(_subpath)) - 1;
    if (_indent < 0) _indent = 0;
}

// An empty subpath yields rootpath followed by a bare "/".
std::string File::getFilePath() const { return rootpath + "/" + _subpath; }

std::string File::getFileName() const {
    // The root item has no subpath, so its name is taken from rootpath.
    return filetexts::lastPathComponent(_subpath.empty() ? rootpath : _subpath);
}

std::string File::getFileExtension() const { return filetexts::pathExtension(_subpath); }

std::string File::getParentPath() const { return filetexts::deletingLastPathComponent(_subpath); }

// Returns nullopt when the key is missing and also when the stored value is a string or a date.
std::optional<std::int64_t> File::numberAttribute(const std::string& key) const {
    auto it = attributes.find(key);
    if (it == attributes.end()) return std::nullopt;
    if (auto n = std::get_if<std::int64_t>(&it->second)) return *n;
    return std::nullopt;
}

std::optional<Date> File::dateAttribute(const std::string& key) const {
    auto it = attributes.find(key);
    if (it == attributes.end()) return std::nullopt;
    if (auto d = std::get_if<Date>(&it->second)) return *d;
    return std::nullopt;
}

// A missing key or a value of another kind reads like an empty attribute set.
std::int64_t File::getSystemFileNumber() const { return numberAttribute(NSFileSystemFileNumber).value_or(-1); }

// The formatted getters show "(invalid attribute)" where the plain ones fall back to a number or a
// date.
std::string File::getSystemFileNumberFormatted() const {
    auto n = numberAttribute(NSFileSystemFileNumber);
    return n ? filetexts::decimal(*n) : "(invalid attribute)";
}

// A missing date falls back to the current time, so a caller cannot tell it from an item changed
// just now.
Date File::getModificationDate() const {
    return dateAttribute(NSFileModificationDate).value_or(std::chrono::system_clock::now());
}

std::string File::getModifiedDateFormatted() const {
    auto d = dateAttribute(NSFileModificationDate);
    return d ? filetexts::mediumDateText(*d) : "(invalid attribute)";
}

Date File::getCreationDate() const {
    return dateAttribute(NSFileCreationDate).value_or(std::chrono::system_clock::now());
}

std::string File::getCreationDateFormatted() const {
    auto d = dateAttribute(NSFileCreationDate);
    return d ? filetexts::mediumDateText(*d) : "(invalid attribute)";
}

// A missing or non-number size reads as -1.
std::int64_t File::getFileSize() const { return numberAttribute(NSFileSize).value_or(-1); }

std::string File::getFileSizeFormatted() const {
    auto n = numberAttribute(NSFileSize);
    return n ? filetexts::fileByteCountText(*n) : "(invalid attribute)";
}

// Only folders can be expanded; a plain file always stays collapsed, whatever value is passed.
void File::setExpanded(bool value) { _expanded = isDirectory ? value : false; }

// A plain file adds only itself to the list.
void File::makeExpandedList(std::vector<std::shared_ptr<File>>& list) { list.push_back(shared_from_this()); }

// The uid is compared as decimal text with the file-system number, not with the uid field. Without
// that number the text is "(invalid attribute)", so only that exact text can match. When nothing
// matches, found is left unchanged.
void File::findFileWithUID(const std::string& uidText, std::shared_ptr<File>& found) {
    const std::string number = getSystemFileNumberFormatted();
    if (uidText != number) return;
    found = shared_from_this();
    printLine(std::string(isDirectory ? "FileTree: The following folder was found: "
                                      : "FileTree: The following file was found: ") +
              " " + number + " " + getFileName());
}

std::string File::objectDescription() const {
    // className() is virtual, so a derived class's name appears here.
    return foundation::formatC("<%s: %p>", className(), static_cast<const void*>(this));
}

void File::dumpFileLines() const {
    const std::string head = depthTabs() + "<item id=" + getIDFormatted();
    printLine(head + " filename='" + getFileName() + "' />");
    FileBase::dumpout();
    // The parent is held weakly; if it is gone, the dump shows "nil".
    auto p = parent.lock();
    printLine(head + " uid=" + filetexts::decimal(uid) + " parent='" +
              (p ? p->objectDescription() : "nil") + "' rootpath='" + rootpath + "' subpath='" + _subpath +
              "' exists=" + boolText(exists) + " isDirectory=" + boolText(isDirectory) +
              " isWritable=" + boolText(isWritable) + " isReadeble=" + boolText(isReadeble) +
              " isExecutable=" + boolText(isExecutable) + " isDeleteble=" + boolText(isDeleteble) +
              " attributes='" + describe(attributes) + "' />");
}

void File::dumpout() const {
    dumpFileLines();
    const std::string head = depthTabs() + "<item id=" + getIDFormatted();
    // Prints one labelled line per field, all sharing the same id prefix.
    auto field = [&](const char* label, const char* type, const std::string& value) {
        printLine(head + " label='" + label + "' type='" + type + "' value='" + value + "' />");
    };
    auto p = parent.lock();
    field("uid", "NSNumber", filetexts::decimal(uid));
    field("parent", "Optional<File>", p ? p->objectDescription() : "nil");
    field("rootpath", "String", rootpath);
    field("subpath", "String", _subpath);
    field("exists", "Bool", boolText(exists));
    field("isDirectory", "Bool", boolText(isDirectory));
    field("isWritable", "Bool", boolText(isWritable));
    field("isReadeble", "Bool", boolText(isReadeble));
    field("isExecutable", "Bool", boolText(isExecutable));
    field("isDeleteble", "Bool", boolText(isDeleteble));
    field("attributes", "Dictionary<FileAttributeKey, Any>", describe(attributes));
}

// The tabs come from the caller's indent, with a negative value treated as 0, while the depth
// attribute shows the item's own _indent.
void File::xml(std::string& result, std::int64_t indent) const {
    result += "\n" + std::string(static_cast<std::size_t>(indent < 0 ? 0 : indent), '\t') + "<file name='" +
              getFileName() + "' size='" + getFileSizeFormatted() + "' created='" + getCreationDateFormatted() +
              "' modified='" + getModifiedDateFormatted() + "' depth='" +
              filetexts::decimal(_indent) + "' />";
}

void File::list(std::string& result) const {
    // A missing file number shows here as -1, while the other fields show "(invalid attribute)".
    const std::string id = filetexts::decimal(getSystemFileNumber());
    const std::string depth = filetexts::decimal(_indent);
    // Files carry a size and folders carry their subpath instead; no line break is appended.
    if (!isDirectory) {
        result += depthTabs() + "<file id='" + id + "' name='" + getFileName() + "' size='" + getFileSizeFormatted() +
                  "' created='" + getCreationDateFormatted() + "' modified='" + getModifiedDateFormatted() +
                  "' depth='" + depth + "' />";
    } else {
        result += depthTabs() + "<folder id='" + id + "' name='" + getFileName() + "' subpath='" + _subpath +
                  "' created='" + getCreationDateFormatted() + "' modified='" + getModifiedDateFormatted() +
                  "' depth='" + depth + "' />";
    }
}
