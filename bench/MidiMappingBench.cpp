#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"
#include "framework/xml/TQXMLNode.h"
#include "framework/xml/TQXMLSection.h"

namespace {

// A controller map that is nothing but comments inside its list, as a damaged or hostile session
// may hold: `bytes` long, give or take one comment.
std::string commentMap(const std::string& productName, size_t bytes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TQMidiControllerMapping>\n\t<Identifier>" +
        productName + "</Identifier>\n\t<MappingList>\n";
    while (text.size() < bytes)
        text += "<!-- nothing here -->\n";
    return text + "\t</MappingList>\n</TQMidiControllerMapping>";
}

// The reader alone, as the map's loader drives it, at sizes far past what a restore accepts.
void BM_ReadCommentMap(benchmark::State& state) {
    const std::string text = commentMap("Any", static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        TQXMLSection document(text.c_str(), TQXMLSection::kDropCharacters, TQXMLSection::kDeclaration);
        TQXMLNode root;
        benchmark::DoNotOptimize(document.takeElement("TQMidiControllerMapping", &root));
        TQXMLSection content(root, TQXMLSection::kDropCharacters, TQXMLSection::kDeclaration);
        benchmark::DoNotOptimize(content.isEmpty());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

// The product effect's loader, up to the largest map it accepts.
void BM_LoadCommentMap(benchmark::State& state) {
    TQEffectRunner runner(TQCreateProductEffect());
    if (runner.effect() == nullptr) {
        state.SkipWithError("the product effect could not be made");
        return;
    }
    TQRunnerHostInterface host(runner, nullptr);
    runner.effect()->attachHost(&host);
    const char* name = runner.effect()->getProductName();
    const std::string text = commentMap(name != nullptr ? name : "", static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(runner.effect()->loadMidiMapping(text.c_str()));
    runner.effect()->detachHost();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_ReadCommentMap)
    ->RangeMultiplier(2)
    ->Range(64 << 10, 8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_LoadCommentMap)->Arg(64 << 10)->Arg(1000 << 10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
