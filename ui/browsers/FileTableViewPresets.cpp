/*
 * Lists the factory or user preset folder as table rows and acts on taps, deletions and export
 * presses. A set loader makes sure the folder exists, sets mode, enumerates the folder into the
 * shared file tree, rebuilds its visible list and reloads. After that, every row call looks its
 * item up again through browserRowItem. presetRowKind picks both the prototype a cell comes from
 * and how cellForRowAt fills it, and the content views are found by position in the order the
 * prototypes are built. Deletion runs in two steps: commit stores pendingFile and asks the screen
 * for confirmation, and deleteFile acts on it.
 */
#include "ui/browsers/FileTableViewPresets.h"

#include "platform/foundation/Folders.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/WidgetOwner.h"
#include "support/Extensions.h"
#include "support/FileEnumerator.h"
#include "ui/browsers/BrowserCaption.h"
#include "ui/browsers/FileViewControllerPresets.h"
#include "ui/browsers/FolderDescription.h"
#include "ui/browsers/ScriptBrowserRow.h"

#include <filesystem>

namespace {
// Something is at the path: a file, a folder or a symbolic link (dangling too).
bool entryExists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling link still counts. A failure reported
    // through ec gives a status that exists() reads as false, and an empty path is refused before
    // any call is made.
    return !path.empty() && std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

CGRect frameOf(const QWidget* w) { return CGRectMake(w->x(), w->y(), w->width(), w->height()); }
// Converts through a floating rect and rounds with toRect, because widget geometry is in whole
// pixels.
void place(QWidget* w, const CGRect& r) { w->setGeometry(QRectF(ui::toQt(r)).toRect()); }

// For example, a 1234-byte file reads "1234 bytes".
std::string sizeText(const File& item) { return std::to_string(item.getFileSize()) + " bytes"; }
} // namespace

// Directories are checked first, so a folder named like a preset is still a folder. "info.txt"
// must match exactly, case included.
PresetRowKind presetRowKind(const File& item) {
    if (item.isDirectory) return PresetRowKind::folder;
    const std::string name = item.getFileName();
    if (name == "info.txt") return PresetRowKind::folderInfo;
    // Bare endings, no dot: "demoaupreset" is a preset.
    const std::string upper = upperCasedName(name);
    // Matching against the upper-cased name makes ".AUPRESET", ".aupreset" and a bare
    // "demoaupreset" all count as presets.
    if (upper.ends_with("AUPRESET")) return PresetRowKind::preset;
    if (upper.ends_with("FULLSTATE")) return PresetRowKind::fullState;
    return PresetRowKind::unsupported;
}

// Presets and full-state files share the "SoundItem" prototype, the only one with an export
// button. Every other kind has its own prototype, and unsupported files fall through to "Item".
const char* presetRowReuseIdentifier(PresetRowKind kind) {
    switch (kind) {
    case PresetRowKind::folder: return "FolderItem";
    case PresetRowKind::folderInfo: return "FolderInfoItem";
    case PresetRowKind::preset:
    case PresetRowKind::fullState: return "SoundItem";
    case PresetRowKind::unsupported: break;
    }
    return "Item";
}

FileTableViewPresets::FileTableViewPresets(QWidget* parent) : UITableView(parent) {}

FileTableViewPresets::~FileTableViewPresets() {
    // The base class may still lay out while it goes; this object is no data source by then.
    dataSource = nullptr;
    delegate = nullptr;
}

void FileTableViewPresets::initialize(FileViewControllerPresets& controller) {
    // weak_from_this only locks when the screen is owned by a shared_ptr; otherwise viewController
    // stays empty, and later taps that need the screen do nothing.
    viewController = std::static_pointer_cast<FileViewControllerPresets>(controller.weak_from_this().lock());
    delegate = this;
    // The table is its own data source before the first load, so the reload inside loadFactorySet
    // already reads its rows from here.
    dataSource = this;
    loadFactorySet();
}

void FileTableViewPresets::loadFactorySet() {
    loadSet("Factory", "factory", "loadFactorySet",
            "FileTableViewPresets::loadFactorySet() : ERROR: The factory preset directory could not be created.");
}

void FileTableViewPresets::loadUserSet() {
    loadSet("User", "user", "loadUserSet",
            "FileTableViewPresets::loadUserSet() : ERROR: The user preset directory could not be created.");
}

// If the Documents folder is missing or the set's folder cannot be made, the method returns early
// and leaves mode and the listed rows unchanged.
void FileTableViewPresets::loadSet(const std::string& folder, const std::string& setMode, const std::string& caller,
                                   const std::string& notMadeLine) {
    const auto documents = foundation::documentsDirectory();
    if (!documents) {
        debugprint("FileTableViewPresets::" + caller + "() : ERROR: Documents directory is nil.");
        return;
    }
    const foundation::URL url = documents->appendingPathComponent("Presets/" + folder);
    if (!ensureDirectoryExists(url)) {
        debugprint(notMadeLine);
        return;
    }
    // mode changes only once the folder is there, so deleteFile reloads the set that is actually
    // shown.
    mode = setMode;
    // The tree must be enumerated before its expanded list is rebuilt, and that list must exist
    // before reloadData asks for rows.
    FileEnumerator::shared().enumerate(url.path());
    FileEnumerator::shared().fileTree.makeExpandedList();
    reloadData();
}

bool FileTableViewPresets::ensureDirectoryExists(const foundation::URL& url) {
    // Anything already at the path counts, a plain file or a dangling link included, and then no
    // folder is made.
    if (entryExists(url.path())) return true;
    std::error_code ec;
    std::filesystem::create_directories(url.path(), ec);
    if (!ec) return true;
    debugprint("FileTableViewPresets::ensureDirectoryExists() : ERROR: Could not create '" + url.path() + "' : " +
               ec.message());
    return false;
}

std::int64_t FileTableViewPresets::numberOfRowsInSection(UITableView&, std::int64_t) {
    // Counted again at every call, so it follows each change to the tree's expanded list.
    return std::int64_t(browserRows().size());
}

UITableViewCell* FileTableViewPresets::cellForRowAt(UITableView& table, const IndexPath& indexPath) {
    // A row beyond the list gives no item, and that row gets an empty cell that is not reused.
    const auto item = browserRowItem(indexPath.row);
    const auto plain = [&] { return ui::makeChild<UITableViewCell>(static_cast<QWidget*>(&table), std::string()); };
    if (!item) {
        debugprint("FileTableViewPresets::cellForRowAt : Error: The row exceeds the count of items.");
        return plain();
    }
    // Each depth level moves the row INDENT points right; for example, depth 2 gives 40.
    const CGFloat offset = INDENT * CGFloat(item->_indent);
    const PresetRowKind kind = presetRowKind(*item);
    // A null dequeue falls back to the same plain cell as an out-of-range row.
    UITableViewCell* cell = table.dequeueReusableCell(presetRowReuseIdentifier(kind), indexPath);
    if (!cell) return plain();
    const std::vector<QWidget*> views = cell->contentView()->subviews();
    // Positions a prototype lacks, or that hold another kind of view, are skipped.
    const auto at = [&](std::size_t i) -> QWidget* { return i < views.size() ? views[i] : nullptr; };
    const auto label = [&](std::size_t i) { return qobject_cast<UILabel*>(at(i)); };

    if (kind == PresetRowKind::folderInfo) {
        UILabel* text = label(0);
        // Cleared first so that a reused cell never keeps an older folder's text when reading
        // fails.
        if (text) text->setText("");
        const FolderDescription description = readFolderDescription(item->getFilePath());
        if (!description.text) {
            debugprint("FileTableViewPresets::cellForRowAt : ERROR: Could not load folder description: " +
                       description.error.localizedDescription);
        } else if (text) {
            text->setText("Info: " + *description.text);
        }
        return cell;
    }

    // A prototype without views gives an anchor at the origin, so the indented positions are
    // measured from 0.
    QWidget* anchorView = at(0);
    const CGRect anchor = anchorView ? frameOf(anchorView) : CGRect{};
    if (auto* image = dynamic_cast<UIImageView*>(at(1))) {
        CGRect moved = anchor;
        moved.origin.x += offset;
        place(image, moved);
        // A reused folder cell gets its marker from the item's own state, open or closed.
        if (kind == PresetRowKind::folder) image->setText(folderMarker(item->_expanded));
    }
    // The label rule: the anchor's x plus the indent plus the text offset; y and size stay.
    const auto layOut = [&](UILabel* l) {
        if (!l) return;
        CGRect r = frameOf(l);
        // Example: anchor x 8 at depth 1 gives 8 + 20 + 54 = 82.
        r.origin.x = anchor.origin.x + offset + LABEL_OFFSET;
        place(l, r);
    };
    const std::string name = item->getFileName();
    switch (kind) {
    case PresetRowKind::folder:
        if (auto* l = label(2)) l->setText(name);
        // Folder rows show the same size text as files, from the item's getFileSize().
        if (auto* l = label(3)) l->setText(sizeText(*item));
        layOut(label(2));
        layOut(label(3));
        break;
    case PresetRowKind::preset:
    case PresetRowKind::fullState:
        if (auto* l = label(2)) l->setText(name);
        if (auto* l = label(3)) l->setText(sizeText(*item));
        // Preset rows move only the name label; the size label keeps the prototype's position.
        layOut(label(2));
        // Every row's button names its own row, full-state rows too: a reused cell
        // must never carry the tag of the row it showed before.
        if (auto* button = qobject_cast<UIButton*>(at(4))) button->tag = indexPath.row;
        break;
    case PresetRowKind::unsupported:
        if (auto* l = label(2)) l->setText("Unsupported File ( '" + name + "' )");
        if (auto* l = label(3)) l->setText("This file type is not supported.");
        layOut(label(2));
        layOut(label(3));
        break;
    case PresetRowKind::folderInfo: break;
    }
    return cell;
}

void FileTableViewPresets::didSelectRowAt(UITableView& table, const IndexPath& indexPath) {
    const std::int64_t row = indexPath.row;
    debugprint("row: " + std::to_string(row));
    debugprint("count: " + std::to_string(browserRows().size()));
    const auto item = browserRowItem(row);
    if (!item) {
        debugprint("FileTableViewPresets::didSelectRowAt : Error: The row exceeds the count of items.");
        return;
    }
    if (std::dynamic_pointer_cast<Folder>(item)) {
        // A folder tap only opens or closes it: the visible list is rebuilt and the table
        // reloaded, with nothing reported to the screen.
        item->_expanded = !item->_expanded;
        FileEnumerator::shared().fileTree.makeExpandedList();
        debugprint("new count: " + std::to_string(browserRows().size()));
        table.reloadData();
        return;
    }
    debugprint(std::to_string(row));
    // currentFile is set before the checks, so it holds the tapped path even when the tap is then
    // ignored.
    currentFile = item->getFilePath();
    if (!entryExists(currentFile)) {
        debugprint("FileTableViewPresets::didSelectRowAt : ERROR: The file '" + currentFile + "' does not exist.");
        return;
    }
    const std::string upper = upperCasedName(currentFile);
    // The same endings as presetRowKind, checked on the whole path; other files are only logged.
    if (!upper.ends_with("AUPRESET") && !upper.ends_with("FULLSTATE")) {
        debugprint("FileTableViewPresets::didSelectRowAt : WARNING: The file format is not supported.");
        return;
    }
    const auto controller = viewController.lock();
    if (!controller) return;
    // The delegate hears of the file before the screen closes, and the screen closes even when
    // there is no delegate.
    if (const auto target = controller->delegate.lock()) target->onPresetFileSelect(row, currentFile);
    controller->onCloseButton(controller->closeButton);
}

void FileTableViewPresets::commit(UITableView&, UITableViewCellEditingStyle style, const IndexPath& indexPath) {
    // Only a delete swipe acts, and it deletes nothing yet: the alert's OK action calls
    // deleteFile, which reads the pendingFile stored here.
    if (style != UITableViewCellEditingStyleDelete) return;
    const auto controller = viewController.lock();
    const auto item = browserRowItem(indexPath.row);
    // A table never bound to a screen has nobody to ask.
    if (!controller || !item) return;
    controller->alertFileDelete();
    pendingFile = item->getFilePath();
}

std::error_code FileTableViewPresets::removeItem(const std::string& path) { return removeBrowserEntry(path); }

void FileTableViewPresets::deleteFile() {
    debugprint("FileTableViewPresets::deleteFile() : The file '" + pendingFile + "' is asked to be removed.");
    // A path that is already gone is only logged.
    if (!entryExists(pendingFile)) {
        debugprint("FileTableViewPresets::deleteFile() : ERROR: The file for deletion (" + pendingFile +
                   ") does not exist.");
        return;
    }
    if (const std::error_code ec = removeItem(pendingFile); ec) {
        debugprint("FileTableViewPresets::deleteFile() : ERROR: " + ec.message());
    } else {
        debugprint("FileTableViewPresets::deleteFile() : The file was removed.");
        // Reloads the set named by mode so that the removed row disappears.
        if (mode == "user")
            loadUserSet();
        else
            loadFactorySet();
    }
    // Cleared after every removal attempt, whether it succeeded or failed.
    pendingFile.clear();
}

void FileTableViewPresets::onButtonExport(UIButton* sender) {
    if (!sender) return;
    debugprint(std::to_string(sender->tag));
    // A tag left over from a longer list names no row: the press is ignored.
    const auto item = browserRowItem(sender->tag);
    if (!item) return;
    currentFile = item->getFilePath();
    // Full-state rows carry the button too, but only ".aupreset" files are exported.
    if (!upperCasedName(currentFile).ends_with("AUPRESET")) return;
    const auto controller = viewController.lock();
    if (!controller) return;
    // The completion holds the screen, and with it this table, until it has run.
    controller->dismiss(true, [controller] {
        const auto target = controller->delegate.lock();
        if (!target || !controller->fileTableViewPresets) return;
        // The path is read when the completion runs, from the screen's table, not captured at the
        // press.
        target->onPresetFileExport(controller->fileTableViewPresets->currentFile);
    });
}
