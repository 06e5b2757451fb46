// The user interface's costs: a table reload, which a browser does on every
// change of its folder, and a drawing pass of the parameter list, which every move
// of a drag causes. Runs on an offscreen QApplication.

#include "platform/ui/UIKit.h"
#include "ui/views/MOQWrappedViewBase.h"

#include <QImage>
#include <QPainter>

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

namespace {
class ListController : public AudioUnitViewControllerBase {
public:
    std::vector<std::shared_ptr<AUParameter>> parameters;
    std::vector<std::shared_ptr<AUParameter>> getParameters() const override { return parameters; }
    std::shared_ptr<AUAudioUnit> getAudioUnit() const override { return nullptr; }
};
} // namespace

// One drawing pass of the 128-parameter list into a 512 x 512 image. A frame at
// 60 Hz leaves 16 ms.
static void BM_ParameterListDraw128(benchmark::State& state) {
    auto controller = std::make_shared<ListController>();
    for (AUParameterAddress i = 0; i < 128; ++i) {
        controller->parameters.push_back(std::make_shared<AUParameter>(
            "p" + std::to_string(i), "Parameter " + std::to_string(i), i, 0.0f, 1.0f,
            kAudioUnitParameterUnit_Generic, std::string("dB"),
            kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable, std::nullopt, std::nullopt));
    }
    MOQWrappedViewBase base;
    base.viewController = controller;
    base.initializeArrays();
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        ui::QPainterContext context(painter);
        UIGraphicsPushContext(&context);
        base.draw(CGRectMake(0, 0, 512, 512));
        UIGraphicsPopContext();
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_ParameterListDraw128)->Unit(benchmark::kMillisecond);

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
