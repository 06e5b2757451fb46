/*
 * Shows only the rows near the viewport, using one fixed row height and a flat row index across
 * all sections. Cells come from per-identifier reuse pools or factories. The scroll bar's value is
 * the content offset, and every change to it re-runs layoutCells, which recycles cells that leave
 * the window of rows and asks the data source for rows that enter it. Mouse, key and menu handlers
 * turn highlight, selection and delete requests into delegate and data-source calls.
 */
#include "platform/ui/UITableView.h"

#include "platform/ui/WidgetOwner.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// Rows made beyond each edge of the screen, so a small scroll needs no new cells.
constexpr std::int64_t kExtraRows = 2;
// Used when setRowHeight gets a height that is not positive or not finite.
constexpr CGFloat kDefaultRowHeight = 44;
constexpr int kSeparatorInset = 8; // the separator starts where the content does
} // namespace

// The content view starts at the cell's size, and resizeEvent keeps it filling the cell.
UITableViewCell::UITableViewCell(std::string reuseIdentifier, QWidget* parent)
    : UIView(parent), reuseIdentifier_(std::move(reuseIdentifier)), content_(ui::makeChild<UIView>(this)) {
    content_->setGeometry(rect());
}

void UITableViewCell::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void UITableViewCell::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    update();
}

void UITableViewCell::resizeEvent(QResizeEvent* event) {
    content_->setGeometry(rect());
    UIView::resizeEvent(event);
}

void UITableViewCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (selected_ || highlighted_) painter.fillRect(rect(), palette().color(QPalette::Highlight));
    // A hairline along the bottom keeps each row one block of its own.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(kSeparatorInset, height() - 1, width(), height() - 1);
}

UITableView::UITableView(QWidget* parent)
    : UIView(parent), viewport_(ui::makeChild<QWidget>(static_cast<QWidget*>(this))),
      scrollBar_(ui::makeChild<QScrollBar>(static_cast<QWidget*>(this), Qt::Vertical)) {
    setFocusPolicy(Qt::StrongFocus);
    scrollBar_->setRange(0, 0);
    scrollBar_->hide();
    // Every offset change, whether from the wheel, a drag or setContentOffset, redoes the layout.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { layoutCells(); });
}

UITableView::~UITableView() = default;

void UITableView::registerPrototype(const std::string& identifier, CellFactory factory) {
    if (!factory) return;
    // Only the first prototype with a usable height sets the row height, and setRowHeight
    // overrides it. The prototype exists only for measuring and is destroyed at the end of this
    // block.
    if (!rowHeightSet_) {
        std::unique_ptr<UITableViewCell> prototype = factory();
        if (prototype) {
            CGFloat h = 0;
            if (prototype->testAttribute(Qt::WA_Resized)) h = prototype->height();
            else if (prototype->sizeHint().isValid()) h = prototype->sizeHint().height();
            if (h > 0) {
                rowHeight_ = h;
                rowHeightSet_ = true;
            }
        }
    }
    // Registering an identifier again replaces its factory; cells already pooled for it stay in
    // use.
    factories_[identifier] = std::move(factory);
}

void UITableView::setRowHeight(CGFloat height) {
    rowHeight_ = height > 0 && std::isfinite(height) ? height : kDefaultRowHeight;
    rowHeightSet_ = true;
    reloadData();
}

UITableViewCell* UITableView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
    // Pooled cells are handed out first, the most recently recycled one first. A new cell is made
    // only when that pool is empty.
    auto& pool = reusable_[identifier];
    if (!pool.empty()) {
        UITableViewCell* cell = pool.back();
        pool.pop_back();
        return cell;
    }
    auto factory = factories_.find(identifier);
    if (factory == factories_.end()) return nullptr;
    std::unique_ptr<UITableViewCell> made = factory->second();
    if (!made) return nullptr;
    made->hide();
    made->setParent(viewport_); // the table owns its cells from here on
    return made.release();
}

std::int64_t UITableView::flatIndex(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= std::int64_t(sectionStarts_.size()) || indexPath.row < 0)
        return -1;
    // Example: with starts {0, 3, 8} and total 10, section 1 row 4 gives 3 + 4 = 7. Row 5 would
    // reach 8, the next section's start, and gives -1.
    const std::int64_t start = sectionStarts_[std::size_t(indexPath.section)];
    const std::int64_t end = std::size_t(indexPath.section) + 1 < sectionStarts_.size()
                                 ? sectionStarts_[std::size_t(indexPath.section) + 1]
                                 : total_;
    return start + indexPath.row < end ? start + indexPath.row : -1;
}

IndexPath UITableView::pathOf(std::int64_t flat) const {
    // upper_bound finds the first section starting after flat, so the one before it holds the row.
    // Example: with starts {0, 3, 8}, flat 7 gives section 1, row 4. With starts {0, 3, 3}, the
    // empty section 1 is skipped. flat must lie in 0..total_-1.
    auto it = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), flat);
    const auto section = std::int64_t(it - sectionStarts_.begin()) - 1;
    return IndexPath{section, flat - sectionStarts_[std::size_t(section)]};
}

void UITableView::recycle(std::int64_t flat) {
    auto it = visible_.find(flat);
    if (it == visible_.end()) return;
    UITableViewCell* cell = it->second;
    visible_.erase(it);
    // Selection and highlight are cleared so the next row that dequeues this cell starts plain.
    cell->hide();
    cell->setSelected(false);
    cell->setHighlighted(false);
    reusable_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::reloadData() {
    // Marks the table loaded so layoutCells will not reload again; without a data source, the next
    // layout still tries.
    if (dataSource) loaded_ = true;
    while (!visible_.empty()) recycle(visible_.begin()->first);
    selected_.reset();
    highlighted_.reset();
    sectionStarts_.clear();
    total_ = 0;
    if (dataSource) {
        // Negative counts are treated as 0, which keeps sectionStarts_ non-decreasing for pathOf's
        // binary search.
        const std::int64_t sections = std::max<std::int64_t>(0, dataSource->numberOfSections(*this));
        for (std::int64_t s = 0; s < sections; ++s) {
            sectionStarts_.push_back(total_);
            total_ += std::max<std::int64_t>(0, dataSource->numberOfRowsInSection(*this, s));
        }
    }
    layoutCells();
}

CGFloat UITableView::contentOffset() const { return scrollBar_->value(); }
// Rounded to whole pixels; the scroll bar clamps the value to its range, and a real change lays
// out again.
void UITableView::setContentOffset(CGFloat y) { scrollBar_->setValue(int(std::lround(y))); }

void UITableView::layoutCells() {
    if (layingOut_) return; // a data source that reloads from inside cellForRowAt
    if (!loaded_ && dataSource) {
        reloadData(); // lays out in turn
        return;
    }
    layingOut_ = true;
    const int viewHeight = viewport_->height();
    const double content = double(total_) * rowHeight_;
    // Example: 20 rows of 44 in a 200-pixel viewport make 880 pixels of content, so offsets run
    // from 0 to 680.
    const int maximum = int(std::max(0.0, std::ceil(content - viewHeight)));
    {
        // Blocked so that setRange clamping the current value emits no valueChanged mid-layout;
        // the clamped value is read below.
        const QSignalBlocker block(scrollBar_);
        scrollBar_->setRange(0, maximum);
        scrollBar_->setPageStep(std::max(1, viewHeight));
        scrollBar_->setSingleStep(std::max(1, int(rowHeight_)));
    }
    scrollBar_->setVisible(maximum > 0);
    const int barWidth = maximum > 0 ? scrollBar_->sizeHint().width() : 0;
    viewport_->setGeometry(0, 0, std::max(0, width() - barWidth), height());
    scrollBar_->setGeometry(width() - barWidth, 0, barWidth, height());

    const double offset = scrollBar_->value();
    std::int64_t first = 0, last = -1;
    if (total_ > 0 && viewHeight > 0) {
        // Example: at offset 100 with height 200 and rows of 44, rows 2 to 6 cover the screen.
        // With kExtraRows, rows 0 to 8 are kept, capped at total_ - 1.
        first = std::max<std::int64_t>(0, std::int64_t(std::floor(offset / rowHeight_)) - kExtraRows);
        last = std::min<std::int64_t>(total_ - 1,
                                      std::int64_t(std::ceil((offset + viewHeight) / rowHeight_)) - 1 + kExtraRows);
    }
    // Collected first because recycle erases from visible_, which is being walked here.
    std::vector<std::int64_t> gone;
    for (const auto& [flat, cell] : visible_)
        if (flat < first || flat > last) gone.push_back(flat);
    for (std::int64_t flat : gone) recycle(flat);

    for (std::int64_t flat = first; flat <= last && dataSource; ++flat) {
        UITableViewCell* cell = nullptr;
        if (auto it = visible_.find(flat); it != visible_.end()) {
            cell = it->second;
        } else {
            const IndexPath path = pathOf(flat);
            cell = dataSource->cellForRowAt(*this, path);
            // A null cell leaves the row empty, and the row is asked for again on the next layout.
            if (!cell) continue;
            if (cell->parentWidget() != viewport_) cell->setParent(viewport_);
            visible_[flat] = cell;
            // Must follow the insertion into visible_, since setCellState finds the cell through
            // cellForRow.
            setCellState(path);
        }
        const double top = double(flat) * rowHeight_ - offset;
        cell->setGeometry(QRectF(0, top, viewport_->width(), rowHeight_).toAlignedRect());
        cell->show();
    }
    layingOut_ = false;
}

UITableViewCell* UITableView::cellForRow(const IndexPath& indexPath) const {
    auto it = visible_.find(flatIndex(indexPath));
    return it == visible_.end() ? nullptr : it->second;
}

void UITableView::setCellState(const IndexPath& indexPath) {
    if (UITableViewCell* cell = cellForRow(indexPath)) {
        cell->setSelected(selected_ && *selected_ == indexPath);
        cell->setHighlighted(highlighted_ && *highlighted_ == indexPath);
    }
}

std::optional<IndexPath> UITableView::indexPathForRowAt(CGPoint point) const {
    if (point.x < 0 || point.x >= viewport_->width() || point.y < 0 || point.y >= viewport_->height())
        return std::nullopt;
    // The table's coordinates match the viewport's, whose origin is 0,0. Example: y 30 at offset
    // 100 with rows of 44 gives flat row 2.
    const auto flat = std::int64_t(std::floor((point.y + contentOffset()) / rowHeight_));
    if (flat < 0 || flat >= total_) return std::nullopt;
    return pathOf(flat);
}

void UITableView::scrollToRow(const IndexPath& indexPath) {
    const std::int64_t flat = flatIndex(indexPath);
    if (flat < 0) return;
    // Scrolls as little as possible: a row above is brought to the top, a row below to the bottom,
    // and a visible row leaves the offset alone.
    const double top = double(flat) * rowHeight_;
    if (top < contentOffset()) setContentOffset(top);
    else if (top + rowHeight_ > contentOffset() + viewport_->height())
        setContentOffset(top + rowHeight_ - viewport_->height());
}

void UITableView::selectRow(const IndexPath& indexPath) {
    if (flatIndex(indexPath) < 0) return;
    std::optional<IndexPath> previous = selected_;
    // The old row is deselected, with its callback, before the new one is selected. Selecting the
    // same row again repeats didSelectRowAt.
    if (previous && *previous != indexPath) {
        selected_.reset();
        setCellState(*previous);
        if (delegate) delegate->didDeselectRowAt(*this, *previous);
    }
    selected_ = indexPath;
    setCellState(indexPath);
    if (delegate) delegate->didSelectRowAt(*this, indexPath);
}

void UITableView::resizeEvent(QResizeEvent* event) {
    UIView::resizeEvent(event);
    layoutCells();
}

// Wheel scrolling goes through the scroll bar, so it is clamped to the bar's range and lays out
// via valueChanged.
void UITableView::wheelEvent(QWheelEvent* event) { QCoreApplication::sendEvent(scrollBar_, event); }

void UITableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return UIView::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    auto path = indexPathForRowAt(ui::fromQt(event->position()));
    if (!path) return;
    if (delegate && !delegate->shouldHighlightRowAt(*this, *path)) return;
    highlighted_ = path;
    setCellState(*path);
    if (delegate) delegate->didHighlightRowAt(*this, *path);
}

void UITableView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !highlighted_) return UIView::mouseReleaseEvent(event);
    const IndexPath pressed = *highlighted_;
    highlighted_.reset();
    setCellState(pressed);
    if (delegate) delegate->didUnhighlightRowAt(*this, pressed);
    // The highlight is always removed, but the row is selected only if the release lands on the
    // row that was pressed.
    auto path = indexPathForRowAt(ui::fromQt(event->position()));
    if (path && *path == pressed) selectRow(pressed);
}

void UITableView::deleteRow(const IndexPath& indexPath) {
    if (!dataSource || flatIndex(indexPath) < 0) return;
    if (!dataSource->canEditRowAt(*this, indexPath)) return;
    // The table changes nothing itself; removing the row and reloading are left to commit.
    dataSource->commit(*this, UITableViewCellEditingStyleDelete, indexPath);
}

void UITableView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && selected_) {
        deleteRow(*selected_);
        return;
    }
    UIView::keyPressEvent(event);
}

void UITableView::contextMenuEvent(QContextMenuEvent* event) {
    auto path = indexPathForRowAt(ui::fromQt(QPointF(event->pos())));
    if (!path || !dataSource || !dataSource->canEditRowAt(*this, *path)) return;
    auto* menu = ui::makeChild<QMenu>(static_cast<QWidget*>(this));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    // The path is copied into the lambda because the menu outlives this event.
    const IndexPath row = *path;
    connect(remove, &QAction::triggered, this, [this, row] { deleteRow(row); });
    menu->popup(event->globalPos()); // returns at once; no nested event loop
}
