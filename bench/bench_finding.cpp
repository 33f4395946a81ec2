// Budgets of finding a source by name, on a switcher of 16383 sources:
//  - one keystroke in the finder's filter box well under 5 ms
//    (BM_FinderKeystroke: the filter over every name);
//  - opening the finder without a visible pause (BM_FinderOpen: the offered
//    entries and the folded names);
//  - one key typed on the selector (BM_TypeToFindKeystroke).
#include "operations/NameMatch.h"
#include "operations/PresetChoices.h"
#include "display/Selector.h"
#include "operations/TypeToFind.h"
#include "support/FakeView.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

using namespace routelet;

namespace {

constexpr int Sources = 16383;

// Eight-character names as studios give them: a few families with numbers,
// some entries not in use, mixed case.
PanelState largeSwitcher() {
    static const char* families[] = {"CAM", "VTR", "GFX", "Srv", "REMOTE", "Mic", "EVS", "Line"};
    std::mt19937 random(7);
    PanelState s;
    InitPanelState(s);
    s.NumSources = Sources;
    s.SourceList.clear();
    s.SourceListNumbers.clear();
    for (int p = 0; p < Sources; ++p) {
        char name[16];
        if (random() % 50 == 0)
            std::snprintf(name, sizeof name, "{{{{{{{{");
        else
            std::snprintf(name, sizeof name, "%s %d", families[random() % 8], static_cast<int>(random() % 10000));
        s.SourceList.push_back(std::string(name).substr(0, 8));
        s.SourceListNumbers.push_back(static_cast<std::int16_t>(p));
    }
    s.InhibitMap.resize(1, Sources);
    s.DisplayListFlags.assign(Sources, '1');
    return s;
}

std::vector<std::string> namesOf(const std::vector<PresetChoice>& choices) {
    std::vector<std::string> names;
    for (const PresetChoice& c : choices) names.push_back(c.name);
    return names;
}

// The texts of typing "vtr 12" letter by letter, one per iteration.
const std::u32string Typed[] = {U"v", U"vt", U"vtr", U"vtr ", U"vtr 1", U"vtr 12"};

void BM_FinderKeystroke(benchmark::State& state) {
    const PanelState s = largeSwitcher();
    const NameFilter filter(namesOf(PresetChoices(s)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.matching(Typed[i++ % std::size(Typed)]));
    }
}
BENCHMARK(BM_FinderKeystroke)->Unit(benchmark::kMicrosecond);

void BM_FinderOpen(benchmark::State& state) {
    const PanelState s = largeSwitcher();
    for (auto _ : state) {
        const std::vector<PresetChoice> choices = PresetChoices(s);
        const NameFilter filter(namesOf(choices));
        benchmark::DoNotOptimize(filter.matching(U""));
    }
}
BENCHMARK(BM_FinderOpen)->Unit(benchmark::kMicrosecond);

void BM_TypeToFindKeystroke(benchmark::State& state) {
    PanelState s = largeSwitcher();
    test::FakeView view;
    view.selMax = Sources - 1;
    view.input = "CAM 1";
    Panel panel{s, view};
    view.onSelectorChanged = [&] { StepSelector(panel); };
    TypeToFind search;
    std::int64_t now = 0;
    for (auto _ : state) {
        search.typed(panel, U"v", now);
        now += TypeToFind::PauseMs;  // each key a fresh search: a full scan from the preset
    }
}
BENCHMARK(BM_TypeToFindKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
