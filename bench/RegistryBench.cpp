// The component registry: reading and matching 200 component folders, next to
// reading their manifests alone; and instantiating the loaded plug-in again
// (library already open, the unit's initialiser included) through the worker.

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AudioComponent.h"
#include "platform/audio/ComponentFolders.h"
#include "platform/audio/ComponentManifest.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The scan benchmark reports an error unless exactly this many components match. The codes below
// are padded to three digits, so every value under 1000 gives a four-character subtype.
constexpr int COMPONENTS = 200;

// 200 component folders with manifests (the library itself is never opened here).
class ComponentFolder {
public:
    // Builds a new directory under /tmp and fills it with one folder per component, each holding
    // an XML Info.plist. Every manifest shares the type aufx and the manufacturer MOQb, and only
    // the subtype and name differ.
    ComponentFolder() {
        char pattern[] = "/tmp/moq-registry-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        for (int i = 0; i < COMPONENTS; ++i) {
            // For example, i = 42 gives "c" + "0" + "42" = "c042", and the folder becomes
            // "Benchc042.component".
            const std::string code = "c" + std::string(3 - std::to_string(i).size(), '0') + std::to_string(i);
            const fs::path component = root_ / ("Bench" + code + ".component");
            fs::create_directories(component);
            foundation::PropertyListDictionary d;
            d.set("type", "aufx");
            d.set("subtype", code);
            d.set("manufacturer", "MOQb");
            d.set("flags", 0);
            d.set("name", "MOQ Bench: " + code);
            d.set("version", 65536);
            d.set("library", "libbench.so");
            d.set("entry", "BenchMain");
            std::ofstream(component / "Info.plist") << *foundation::propertyListXMLData(d);
            manifests_.push_back(component / "Info.plist");
        }
    }
    ~ComponentFolder() {
        // Passing an error_code means a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    const std::vector<fs::path>& manifests() const { return manifests_; }

private:
    fs::path root_;
    std::vector<fs::path> manifests_;
};

void BM_ScanComponents200(benchmark::State& state) {
    ComponentFolder folder;
    ::setenv(COMPONENT_PATH_SETTING, folder.root().c_str(), 1);
    // The registry is shared and outlives this benchmark, so it is rescanned at the end with the
    // setting removed.
    auto& registry = AudioComponentRegistry::shared();
    for (auto _ : state) {
        // The rescan is inside the timed loop, so each iteration counts the folder walk and the
        // manifest reads as well as the match.
        registry.rescan();
        // The query gives only the type and the manufacturer. The check expects all 200 components
        // to answer it, even though their subtypes differ.
        const auto found = registry.componentsMatching({fourCharCode("aufx"), 0, fourCharCode("MOQb"), 0, 0});
        if (found.size() != COMPONENTS) state.SkipWithError("not every component was found");
        benchmark::DoNotOptimize(found.data());
    }
    ::unsetenv(COMPONENT_PATH_SETTING);
    registry.rescan();
}
BENCHMARK(BM_ScanComponents200)->Unit(benchmark::kMillisecond);

// Reference: the same 200 manifests read and checked, without the folder walk and the registry.
void BM_ReadManifests200(benchmark::State& state) {
    ComponentFolder folder;
    for (auto _ : state) {
        for (const auto& path : folder.manifests()) {
            std::ifstream file(path, std::ios::binary);
            // Each iteration reads every file again, so the file I/O is counted here just as it is
            // in the scan.
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            benchmark::DoNotOptimize(readComponentManifest(bytes));
        }
    }
}
BENCHMARK(BM_ReadManifests200)->Unit(benchmark::kMillisecond);

// Blocks on the promise until the completion handler hands over the unit, which is null when
// instantiation fails.
std::shared_ptr<AUAudioUnit> instantiatePlugin() {
    std::promise<std::shared_ptr<AUAudioUnit>> made;
    AUAudioUnit::instantiateWithComponentDescription(
        {fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0}, 0,
        [&made](std::shared_ptr<AUAudioUnit> unit, const NSError*) { made.set_value(std::move(unit)); });
    return made.get_future().get();
}

void BM_InstantiatePlugin(benchmark::State& state) {
    ::setenv(COMPONENT_PATH_SETTING, MOQ_BENCH_COMPONENTS_DIR, 1);
    char home[] = "/tmp/moq-registry-bench-home-XXXXXX";
    const fs::path documents = ::mkdtemp(home);
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1); // the unit installs its folder there
    AudioComponentRegistry::shared().rescan();
    // This untimed first instantiation opens the library, so the timed iterations measure
    // instantiation with the library already loaded.
    if (!instantiatePlugin()) state.SkipWithError("the plug-in does not load");
    for (auto _ : state) {
        auto unit = instantiatePlugin();
        if (!unit) state.SkipWithError("the plug-in does not instantiate");
        state.PauseTiming();
        unit.reset(); // released outside the figure
        dispatch::RunLoop::main().drain(); // the unit's log lines
        state.ResumeTiming();
    }
    ::unsetenv(COMPONENT_PATH_SETTING);
    std::error_code ec;
    fs::remove_all(documents, ec);
}
BENCHMARK(BM_InstantiatePlugin)->Unit(benchmark::kMillisecond);

} // namespace
