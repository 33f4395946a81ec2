// The protocol's largest switcher, as the server module sends it and as the
// server software's files hold it, for the benchmarks: 16383 sources and
// 16383 destinations, 1 % of the cells inhibited (about 164 sources of every
// destination, at random places), every destination routed from one source,
// 100 salvos. Tables and files are the same on every run.
#pragma once

#include "support/NdfFixtures.h"

#include <string>
#include <vector>

namespace routelet::bench {

constexpr int LargestChannels = 16383;
constexpr int BenchSalvos = 100;

// The inhibited sources of one destination, ascending.
std::vector<int> InhibitedSources(int destination, int sources);

// A name table (10 sources, 20 destinations, 50 salvos) of count names.
std::string NameTableMessage(int type, int count);

// What the server module sends after a panel's first table request: link up,
// switcher type, source and destination names, crosspoint map, inhibit map,
// salvo names and salvo events.
std::string TableSetStream(int channels);

// lalpha.ndf, lxptmap.ndf, linhbt.ndf and Status.ndf of the same switcher.
void WriteServerFiles(test::ServerDir& dir, int channels);
test::Bytes LinhbtFileOf(int channels);

}  // namespace routelet::bench
