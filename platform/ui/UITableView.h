#pragma once
// A scrolling list of rows made from reusable cells. GUI thread only.
//
// The table asks its data source only for the rows it shows (plus a few beyond),
// reuses cells per identifier and takes its row height from the first registered
// prototype; a separator line ends every row. A click selects a row; Delete or Backspace on the selected row, or
// "Delete" in its context menu, asks the data source to delete the row when it may
// be edited. The data source and delegate are not owned: they must outlive the
// table or be cleared first.

#include "platform/ui/UIView.h"

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QScrollBar;
class UITableView;

struct IndexPath {
    std::int64_t section = 0;
    std::int64_t row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

enum UITableViewCellEditingStyle {
    UITableViewCellEditingStyleNone = 0,
    UITableViewCellEditingStyleDelete = 1,
    UITableViewCellEditingStyleInsert = 2,
};

class UITableViewCell : public UIView {
    Q_OBJECT
public:
    explicit UITableViewCell(std::string reuseIdentifier, QWidget* parent = nullptr);
    // The view that holds the cell's content; it fills the cell.
    UIView* contentView() const { return content_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    void setSelected(bool selected);
    void setHighlighted(bool highlighted);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string reuseIdentifier_;
    UIView* content_;
    bool selected_ = false;
    bool highlighted_ = false;
};

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual std::int64_t numberOfSections(UITableView&) { return 1; }
    virtual std::int64_t numberOfRowsInSection(UITableView& table, std::int64_t section) = 0;
    virtual UITableViewCell* cellForRowAt(UITableView& table, const IndexPath& indexPath) = 0;
    // Rows are not editable unless the data source says so.
    virtual bool canEditRowAt(UITableView&, const IndexPath&) { return false; }
    virtual void commit(UITableView&, UITableViewCellEditingStyle, const IndexPath&) {}
};

class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    virtual bool shouldHighlightRowAt(UITableView&, const IndexPath&) { return true; }
    virtual void didHighlightRowAt(UITableView&, const IndexPath&) {}
    virtual void didUnhighlightRowAt(UITableView&, const IndexPath&) {}
    virtual void didSelectRowAt(UITableView&, const IndexPath&) {}
    virtual void didDeselectRowAt(UITableView&, const IndexPath&) {}
    virtual bool canFocusRowAt(UITableView&, const IndexPath&) { return true; }
};

class UITableView : public UIView {
    Q_OBJECT
public:
    using CellFactory = std::function<std::unique_ptr<UITableViewCell>()>;

    explicit UITableView(QWidget* parent = nullptr);
    ~UITableView() override;

    UITableViewDataSource* dataSource = nullptr;
    UITableViewDelegate* delegate = nullptr;

    void registerPrototype(const std::string& identifier, CellFactory factory);
    // A cell of that identifier, reused or new; null for an unknown identifier.
    UITableViewCell* dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    // Asks the data source again; clears the selection. The first layout with a data
    // source does this by itself, so a table bound before it is shown fills itself.
    void reloadData();
    // The cell shown for the row, null when the row is not on screen.
    UITableViewCell* cellForRow(const IndexPath& indexPath) const;

    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAt(CGPoint point) const;
    void scrollToRow(const IndexPath& indexPath);
    CGFloat contentOffset() const;
    void setContentOffset(CGFloat y);
    std::int64_t numberOfRows() const { return total_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::int64_t flatIndex(const IndexPath& indexPath) const; // -1 when out of range
    IndexPath pathOf(std::int64_t flat) const;
    void layoutCells();
    void recycle(std::int64_t flat);
    void deleteRow(const IndexPath& indexPath);
    void setCellState(const IndexPath& indexPath);

    QWidget* viewport_;
    QScrollBar* scrollBar_;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<UITableViewCell*>> reusable_;
    std::map<std::int64_t, UITableViewCell*> visible_;
    std::vector<std::int64_t> sectionStarts_; // flat index of each section's first row
    std::int64_t total_ = 0;
    CGFloat rowHeight_ = 44;
    bool rowHeightSet_ = false;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;
    bool layingOut_ = false;
    bool loaded_ = false; // the first layout asks the data source, as a reload would
};
