// The user interface's costs: a table reload, which a browser does on every
// change of its folder. Runs on an offscreen QApplication.

#include "platform/ui/UIKit.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {
class NumberedRows : public UITableViewDataSource {
public:
    std::int64_t count = 2000;
    std::int64_t numberOfRowsInSection(UITableView&, std::int64_t) override { return count; }
    UITableViewCell* cellForRowAt(UITableView& table, const IndexPath& path) override {
        UITableViewCell* cell = table.dequeueReusableCell("row", path);
        if (cell) cell->contentView()->findChild<UILabel*>()->setText("Row " + std::to_string(path.row));
        return cell;
    }
};

std::unique_ptr<UITableViewCell> makeCell() {
    auto cell = std::make_unique<UITableViewCell>("row");
    cell->resize(320, 44);
    ui::makeChild<UILabel>(static_cast<QWidget*>(cell->contentView()))->setGeometry(12, 0, 300, 44);
    return cell;
}
} // namespace

// Reload of a 2,000-row table shown 600 pixels high: counts, then the visible cells.
static void BM_TableReload2000(benchmark::State& state) {
    NumberedRows rows;
    UITableView table;
    table.registerPrototype("row", makeCell);
    table.dataSource = &rows;
    table.resize(320, 600);
    table.show();
    table.reloadData();
    for (auto _ : state) {
        table.reloadData();
        benchmark::DoNotOptimize(table.cellForRow({0, 0}));
    }
    state.counters["rows"] = double(table.numberOfRows());
}
BENCHMARK(BM_TableReload2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ui::attachMainRunLoop();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
