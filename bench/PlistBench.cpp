// Property-list loading: a 100,000-entry dictionary parsed into our value type, in both
// encodings the reader accepts, reported as entries per second (goal: at least
// 1,000,000). Beside each, the parser alone on the same bytes (libplist, no conversion
// and no bounds check) as the reference, so the ratio shows what our side adds.

#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kEntries = 100000;

std::string dictionaryBytes(bool binary) {
    plist_t dict = plist_new_dict();
    for (int i = 0; i < kEntries; ++i)
        plist_dict_set_item(dict, ("param " + std::to_string(i)).c_str(), plist_new_uint(static_cast<unsigned>(i)));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (binary)
        plist_to_bin(dict, &bytes, &length);
    else
        plist_to_xml(dict, &bytes, &length);
    std::string text(bytes, length);
    std::free(bytes);
    plist_free(dict);
    return text;
}

const std::string& bytesFor(bool binary) {
    static const std::string xml = dictionaryBytes(false);
    static const std::string bin = dictionaryBytes(true);
    return binary ? bin : xml;
}

void rate(benchmark::State& state) {
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(kEntries), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlistLoad(benchmark::State& state) {
    const std::string& bytes = bytesFor(state.range(0) != 0);
    for (auto _ : state) {
        auto value = foundation::propertyListFromData(bytes);
        if (!value || value->dictionary()->size() != kEntries) state.SkipWithError("the dictionary did not load");
        benchmark::DoNotOptimize(value);
    }
    rate(state);
}
BENCHMARK(BM_PlistLoad)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlistParserOnly(benchmark::State& state) {
    const std::string& bytes = bytesFor(state.range(0) != 0);
    for (auto _ : state) {
        plist_t node = nullptr;
        plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
        if (!node) state.SkipWithError("the parser refused the bytes");
        plist_free(node);
    }
    rate(state);
}
BENCHMARK(BM_PlistParserOnly)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
