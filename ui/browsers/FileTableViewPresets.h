#pragma once
// The preset browser's table: the factory set ("Presets/Factory") or the user set
// ("Presets/User") of the Documents folder, made when missing. One row per visible
// item of the shared file tree (read afresh at every call, never stored): folders
// open and close when selected, "info.txt" shows its text, preset files report to
// the screen's delegate, everything else is listed as unsupported. Rows are deleted
// after the screen confirms. Its own data source and delegate. Main thread only.

#include "platform/foundation/URL.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWidgets.h"

#include <memory>
#include <optional>
#include <string>
#include <system_error>

class File;
class FileViewControllerPresets;

// What a row shows and which prototype it comes from; a pure function of the item.
enum class PresetRowKind { folder, folderInfo, preset, fullState, unsupported };
PresetRowKind presetRowKind(const File& item);
const char* presetRowReuseIdentifier(PresetRowKind kind);

class FileTableViewPresets : public UITableView, public UITableViewDataSource, public UITableViewDelegate {
    Q_OBJECT
public:
    explicit FileTableViewPresets(QWidget* parent = nullptr);
    ~FileTableViewPresets() override;

    // Points between depth levels, and from the anchor to a row's texts.
    static constexpr CGFloat INDENT = 20;
    static constexpr CGFloat LABEL_OFFSET = 54;

    // The screen that shows the table; weak, since the screen owns the table.
    std::weak_ptr<FileViewControllerPresets> viewController;
    std::string currentFile;
    std::string mode = "factory";
    std::string pendingFile;

    // The action of every preset row's export button (the tag names the row).
    virtual void onButtonExport(UIButton* sender);

    // Binds the table to its screen and lists the factory set.
    virtual void initialize(FileViewControllerPresets& controller);
    virtual void loadFactorySet();
    virtual void loadUserSet();
    // True when something is at the location afterwards; missing parents are made too.
    virtual bool ensureDirectoryExists(const foundation::URL& url);
    // Removes the entry at pendingFile and lists the current set again.
    virtual void deleteFile();

    std::int64_t numberOfSections(UITableView&) override { return 1; }
    std::int64_t numberOfRowsInSection(UITableView& table, std::int64_t section) override;
    UITableViewCell* cellForRowAt(UITableView& table, const IndexPath& indexPath) override;
    bool canEditRowAt(UITableView&, const IndexPath&) override { return true; }
    void commit(UITableView& table, UITableViewCellEditingStyle style, const IndexPath& indexPath) override;
    bool shouldHighlightRowAt(UITableView&, const IndexPath&) override { return true; }
    void didHighlightRowAt(UITableView&, const IndexPath&) override {}
    void didUnhighlightRowAt(UITableView&, const IndexPath&) override {}
    void didSelectRowAt(UITableView& table, const IndexPath& indexPath) override;
    void didDeselectRowAt(UITableView&, const IndexPath&) override {}
    bool canFocusRowAt(UITableView&, const IndexPath&) override { return true; }

protected:
    // Removes the entry and everything inside it; a symbolic link is removed itself.
    virtual std::error_code removeItem(const std::string& path);

private:
    // Lists "Presets/<folder>"; `caller` names the set loader in the log lines.
    void loadSet(const std::string& folder, const std::string& setMode, const std::string& caller,
                 const std::string& notMadeLine);

    std::optional<foundation::URL> groupDirectory; // kept for the screen's layout; nothing reads it
};
