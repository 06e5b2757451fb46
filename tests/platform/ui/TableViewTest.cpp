/*
 * Tests a table view that asks its data source only for the rows on screen, reuses cells made from
 * a prototype registered under an identifier, and reports highlighting, selection and edit commits
 * to a delegate. Rows plays both roles over a vector of names and records, as text or values,
 * every row asked for, every distinct cell handed out and every delegate call, so that a test can
 * compare whole sequences at once. showTable wires a table to a Rows and reloads it. TableFixture
 * shows 2000 rows in a 600-pixel-high table and turns a row number into the point at that row's
 * middle, taking the current scroll offset into account.
 */
#include "tests/common/qt/UiTestSupport.h"
#include "platform/ui/UIKit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace {
// Rows "Row n" in cells with one label; records what the table asks.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Row n shows names[n], so erasing one name moves every later row up by one.
    std::vector<std::string> names;
    // Index paths passed to cellForRowAt, in call order; tests clear it before a scroll to see
    // which rows that scroll asked for.
    std::vector<IndexPath> asked;
    // Delegate calls and commits as "what row" text, such as "select 3" or "commit 1 2".
    std::vector<std::string> events;
    // Distinct cell objects handed out; a reused cell is inserted again without growing the set,
    // so its size bounds how many cells the table ever made.
    std::set<UITableViewCell*> cellsSeen;
    // The answer canEditRowAt gives for every row; when false, neither the Delete key nor the
    // context menu may commit anything.
    bool editable = true;

    explicit Rows(int count) {
        for (int i = 0; i < count; ++i) names.push_back("Row " + std::to_string(i));
    }
    std::int64_t numberOfRowsInSection(UITableView&, std::int64_t) override { return std::int64_t(names.size()); }
    // Takes a cell from the table's reuse queue for "row" and fills its label from names; when the
    // table gives no cell it returns null without recording a cell, and names.at throws for a row
    // past the end.
    UITableViewCell* cellForRowAt(UITableView& table, const IndexPath& path) override {
        asked.push_back(path);
        UITableViewCell* cell = table.dequeueReusableCell("row", path);
        if (!cell) return nullptr;
        cellsSeen.insert(cell);
        // The label is the one UILabel that makeRowCell puts in the content view.
        cell->contentView()->findChild<UILabel*>()->setText(names.at(std::size_t(path.row)));
        return cell;
    }
    bool canEditRowAt(UITableView&, const IndexPath&) override { return editable; }
    // Records the style as its number with the row, drops that name and reloads, so the table asks
    // for rows again; the tests expect style 1 for a deletion.
    void commit(UITableView& table, UITableViewCellEditingStyle style, const IndexPath& path) override {
        events.push_back("commit " + std::to_string(style) + " " + std::to_string(path.row));
        names.erase(names.begin() + path.row);
        table.reloadData();
    }
    void didHighlightRowAt(UITableView&, const IndexPath& p) override { note("highlight", p); }
    void didUnhighlightRowAt(UITableView&, const IndexPath& p) override { note("unhighlight", p); }
    void didSelectRowAt(UITableView&, const IndexPath& p) override { note("select", p); }
    void didDeselectRowAt(UITableView&, const IndexPath& p) override { note("deselect", p); }

private:
    void note(const char* what, const IndexPath& p) { events.push_back(std::string(what) + " " + std::to_string(p.row)); }
};

// The table takes its row height from this 300x30 prototype, which is why rowHeight is 30 in the
// tests.
std::unique_ptr<UITableViewCell> makeRowCell() {
    auto cell = std::make_unique<UITableViewCell>("row");
    cell->resize(300, 30);
    auto* label = ui::makeChild<UILabel>(static_cast<QWidget*>(cell->contentView()));
    label->setGeometry(12, 0, 280, 30);
    return cell;
}

// The prototype and both pointers are set before reloadData, so that the first reload can size the
// content and ask for the visible rows.
void showTable(UITableView& table, Rows& rows, int height) {
    table.registerPrototype("row", makeRowCell);
    table.dataSource = &rows;
    table.delegate = &rows;
    table.resize(300, height);
    table.show();
    table.reloadData();
}

struct TableFixture : ::testing::Test {
    // Declared before the table, so it is destroyed after it; the table holds raw pointers to it.
    Rows rows{2000};
    UITableView table;
    void SetUp() override { showTable(table, rows, 600); }
    // Row top minus the scroll offset plus half a row: row 3 at offset 0 gives y = 3 × 30 − 0 + 15
    // = 105.
    QPoint rowCentre(int row) const {
        return QPoint(100, int(row * table.rowHeight() - table.contentOffset() + table.rowHeight() / 2));
    }
};
} // namespace

TEST_F(TableFixture, AsksForVisibleRowsOnlyAndReusesCells) {
    EXPECT_EQ(table.rowHeight(), 30); // from the prototype
    EXPECT_EQ(table.numberOfRows(), 2000);
    ASSERT_FALSE(rows.asked.empty());
    // 600 / 30 = 20 rows fit on screen; the bound allows up to 25 asks to cover partly visible
    // rows.
    EXPECT_LE(rows.asked.size(), 600 / 30 + 5u);
    for (const auto& p : rows.asked) EXPECT_LT(p.row, 600 / 30 + 3);
    ASSERT_NE(table.cellForRow({0, 0}), nullptr);
    EXPECT_EQ(table.cellForRow({0, 0})->contentView()->findChild<UILabel*>()->text(), "Row 0");
    // Row 500 is far below the screen, so no cell exists for it.
    EXPECT_EQ(table.cellForRow({0, 500}), nullptr);

    rows.asked.clear();
    // An offset of 30 × 1000 puts row 1000 at the top, so rows 1000 to 1019 are visible and 1005
    // has a cell.
    table.setContentOffset(30 * 1000);
    ASSERT_NE(table.cellForRow({0, 1005}), nullptr);
    EXPECT_EQ(table.cellForRow({0, 1005})->contentView()->findChild<UILabel*>()->text(), "Row 1005");
    for (const auto& p : rows.asked) {
        EXPECT_GE(p.row, 1000 - 3);
        EXPECT_LE(p.row, 1000 + 600 / 30 + 3);
    }
    // Scrolls back 100 rows in steps of 45 pixels, one and a half rows each, about 67 steps in
    // all, so rows leave and enter at positions in between whole rows.
    for (int offset = 30 * 1000; offset > 30 * 900; offset -= 45) table.setContentOffset(offset);
    // New rows take the cells that scrolled away: never more cells than one screen needs.
    EXPECT_LE(rows.cellsSeen.size(), 600 / 30 + 5u);
    // An identifier with no registered prototype yields null rather than a cell.
    EXPECT_EQ(table.dequeueReusableCell("unknown", {0, 0}), nullptr);
}

TEST_F(TableFixture, ClickSelectsAndReloadClearsTheSelection) {
    // Each click gives highlight on press and unhighlight then select on release; the second click
    // deselects row 3 only after row 5 has been highlighted and unhighlighted.
    QTest::mouseClick(&table, Qt::LeftButton, {}, rowCentre(3));
    QTest::mouseClick(&table, Qt::LeftButton, {}, rowCentre(5));
    EXPECT_EQ(rows.events, (std::vector<std::string>{"highlight 3", "unhighlight 3", "select 3", "highlight 5",
                                                     "unhighlight 5", "deselect 3", "select 5"}));
    ASSERT_TRUE(table.indexPathForSelectedRow());
    EXPECT_EQ(table.indexPathForSelectedRow()->row, 5);
    EXPECT_TRUE(table.cellForRow({0, 5})->isSelected());
    // Reloading clears both the selected index path and the selected flag of the cell now showing
    // row 5.
    table.reloadData();
    EXPECT_FALSE(table.indexPathForSelectedRow());
    EXPECT_FALSE(table.cellForRow({0, 5})->isSelected());
}

TEST_F(TableFixture, DeleteKeyAndContextMenuCommitDeletionOfEditableRows) {
    // Selects row 2 for the Delete key to act on; the events of this click are then cleared so
    // that only the commit is compared.
    QTest::mouseClick(&table, Qt::LeftButton, {}, rowCentre(2));
    rows.events.clear();
    QTest::keyClick(&table, Qt::Key_Delete);
    EXPECT_EQ(rows.events, (std::vector<std::string>{"commit 1 2"}));
    // With "Row 2" removed, index 2 now shows the next name.
    EXPECT_EQ(table.cellForRow({0, 2})->contentView()->findChild<UILabel*>()->text(), "Row 3");
    QTest::keyClick(&table, Qt::Key_Backspace); // the reload cleared the selection
    EXPECT_EQ(rows.events.size(), 1u);

    // The menu event carries row 4's point in table coordinates together with the matching global
    // point; the table answers with a QMenu child holding one Delete action.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, rowCentre(4), table.mapToGlobal(rowCentre(4)));
    QApplication::sendEvent(&table, &menuEvent);
    auto* menu = table.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Delete");
    menu->actions()[0]->trigger();
    // The commit names row 4, the row under the menu point, although row 4 was never selected.
    EXPECT_EQ(rows.events.back(), "commit 1 4");
    menu->close();

    // With no row editable the click still highlights and selects, but neither the Delete key nor
    // the menu event commits, and no menu is made.
    rows.editable = false;
    rows.events.clear();
    QTest::mouseClick(&table, Qt::LeftButton, {}, rowCentre(1));
    QTest::keyClick(&table, Qt::Key_Delete);
    QContextMenuEvent again(QContextMenuEvent::Mouse, rowCentre(1), table.mapToGlobal(rowCentre(1)));
    QApplication::sendEvent(&table, &again);
    // Lets posted work from the key and menu events run before checking that nothing more was
    // recorded.
    moqtest::processPendingEvents();
    EXPECT_EQ(rows.events, (std::vector<std::string>{"highlight 1", "unhighlight 1", "select 1"}));
    EXPECT_EQ(table.findChild<QMenu*>(), nullptr);
}

TEST(TableViewScreenshot, TableWithRows) {
    Rows rows(40);
    UITableView table;
    showTable(table, rows, 240);
    table.selectRow({0, 2});
    // Runs posted layout and paint work, so the saved image shows the reloaded rows with row 2
    // selected.
    moqtest::processPendingEvents();
    EXPECT_TRUE(moqtest::saveScreenshot(table, "table.png").has_value());
}
