// The user interface's costs: a table reload, which a browser does on every
// change of its folder, and a drawing pass of the parameter list, which every move
// of a drag causes. Runs on an offscreen QApplication.

#include "bench/BenchReport.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIKit.h"
#include "platform/foundation/TextFile.h"
#include "ui/editor/EditorViewController.h"
#include "ui/browsers/FileViewControllerScript.h"
#include "ui/views/MOQWrappedViewBase.h"

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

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

namespace {
// A file in the temporary folder for the time of one benchmark.
struct TempFile {
    std::string path;
    TempFile(const std::string& name, const std::string& bytes)
        : path((std::filesystem::temp_directory_path() / ("moq-" + std::to_string(::getpid()) + "-" + name)).string()) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

// `lines` lines made by repeating the shipped script template.
QString scriptOfLines(int lines) {
    const char* resources = std::getenv("MOQ_RESOURCES_DIR");
    const std::string folder = resources ? resources : MOQ_BENCH_RESOURCES_DIR;
    const auto contents = foundation::readTextFile(URL::fileURLWithPath(folder + "/default.as"));
    const QStringList templateLines = QString::fromStdString(contents ? contents->text : "int x = 1;\n").split('\n');
    QStringList out;
    for (int i = 0; out.size() < lines; ++i) out << templateLines[i % templateLines.size()];
    return out.join('\n');
}
} // namespace

// The script rules over a 5,000-line script, as after every edit of a long script.
static void BM_TokenizeScript5000(benchmark::State& state) {
    AngelScriptLexer lexer;
    const QString source = scriptOfLines(5000);
    const auto& rules = lexer.getTokenRules(source);
    std::size_t tokens = 0;
    for (auto _ : state) {
        const auto result = SyntaxTextView::tokenize(rules, source);
        tokens = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["tokens"] = double(tokens);
}
BENCHMARK(BM_TokenizeScript5000)->Unit(benchmark::kMillisecond);

// One character typed into a shown 1,000-line script until its block is coloured again.
static void BM_EditorKeystroke1000(benchmark::State& state) {
    TempFile file("bench.as", scriptOfLines(1000).toStdString());
    auto presenter = std::make_shared<UIViewController>();
    presenter->view()->resize(900, 600);
    presenter->view()->show();
    auto editor = std::make_shared<EditorViewController>();
    editor->scriptfile = URL::fileURLWithPath(file.path);
    presenter->present(editor, false, {});
    QCoreApplication::processEvents();
    QPlainTextEdit* text = editor->sourceTextView->textView();
    QTextCursor cursor(text->document()->findBlockByNumber(500));
    cursor.movePosition(QTextCursor::EndOfBlock);
    bool toggle = false;
    for (auto _ : state) {
        // An opening and a closing quote by turns: each keystroke changes the colours.
        cursor.insertText(toggle ? QStringLiteral(" ") : QStringLiteral("\""));
        toggle = !toggle;
        benchmark::DoNotOptimize(cursor.block().layout()->formats().size());
    }
    editor->dismiss(false, {});
    QCoreApplication::processEvents();
}
BENCHMARK(BM_EditorKeystroke1000)->Unit(benchmark::kMillisecond);

namespace {
// 2,000 files in 200 folders of ten, under a fresh folder that goes with the object.
struct ScriptFolder {
    std::filesystem::path path;
    ScriptFolder() {
        path = std::filesystem::temp_directory_path() / ("moq-ui-bench-" + std::to_string(::getpid()));
        for (int f = 0; f < 200; ++f) {
            const auto folder = path / ("Folder " + std::to_string(f));
            std::filesystem::create_directories(folder);
            for (int i = 0; i < 10; ++i) std::ofstream(folder / ("Script " + std::to_string(i) + ".as")) << "void f() {}\n";
        }
    }
    ~ScriptFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
} // namespace

// Presenting the script browser on 2,000 files in 200 folders until its first rows
// are laid out: the walk of the folder, the row list and the visible cells.
static void BM_ScriptBrowserBind2000(benchmark::State& state) {
    ScriptFolder folder;
    auto main = std::make_shared<UIViewController>();
    main->view()->resize(800, 600);
    main->view()->show();
    std::int64_t rows = 0;
    {
        bench::QuietOutput quiet; // the browser logs every presentation
        for (auto _ : state) {
            auto browser = std::make_shared<FileViewControllerScript>();
            browser->startURL = foundation::URL::fileURLWithPath(folder.path.string());
            main->present(browser, false, {});
            while (!browser->fileView->cellForRow({0, 0})) QCoreApplication::processEvents();
            rows = browser->fileView->numberOfRows();
            state.PauseTiming();
            main->dismiss(false, {});
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            dispatch::RunLoop::main().drain();
            state.ResumeTiming();
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ScriptBrowserBind2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!bench::initialize(argc, argv)) return 1;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ui::attachMainRunLoop();
    return bench::run();
}
