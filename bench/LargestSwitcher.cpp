/*
 * Builds the largest switcher twice over: as the stream of framed messages a panel receives after
 * its first table request, and as the four server files that File Mode reads. Both forms take
 * their inhibited cells from InhibitedSources, which seeds one generator per destination, so the
 * stream's inhibit map and linhbt.ndf agree and each run yields the same bytes. Destination d is
 * routed from source (d * 7) % channels in both the crosspoint message and the lxptmap records.
 */
#include "LargestSwitcher.h"

#include "link/ByteManipulation.h"

#include <random>

namespace routelet::bench {

namespace {

constexpr int MeanInhibitGap = 100;  // 1 % of the cells

std::string framed(std::string m) {
    AppendTrailer(m);
    return m;
}

std::string channelName(const char* prefix, int number) {
    std::string name = prefix + std::to_string(number);
    // resize pads short names with spaces and cuts longer ones to 8; "OUT 16382" loses its last
    // digit.
    name.resize(8, ' ');
    return name;
}

// A run of the inhibit map carries at most high * 128 + 63 cells, and only
// lengths whose low 7 bits stay below 64: longer ones go out in pieces.
void appendRun(std::string& m, int& runs, bool inhibited, int length) {
    while (length > 0) {
        const int high = std::min(length / 128, 127);
        const int low = std::min(length - high * 128, 63);
        m.push_back(static_cast<char>(low | (inhibited ? 0x40 : 0)));
        m.push_back(static_cast<char>(high));
        ++runs;
        // For length 200: high is 1 and low is min(72, 63) = 63, so this run covers 191 cells and
        // a second run of 9 follows.
        length -= high * 128 + low;
    }
}

std::string inhibitBlock(int destination, int sources) {
    std::string runs;
    int count = 0;
    int at = 0;
    for (const int source : InhibitedSources(destination, sources)) {
        // Equal neighbouring sources give a gap of 0, for which appendRun emits nothing, so two
        // inhibited runs then sit side by side.
        appendRun(runs, count, false, source - at);
        appendRun(runs, count, true, 1);
        at = source + 1;
    }
    // The closing clear run reaches the last source; the run count is known only here, so it is
    // written ahead of the runs afterwards.
    appendRun(runs, count, false, sources - at);
    std::string block;
    AppendNumber14(block, count);
    return block + runs;
}

std::string switcherTypeMessage() {
    std::string m{'\xE5', '\x01', '\0', '\0'};
    AppendNumber14(m, 1201);
    m += std::string(2, '\0');
    return framed(m);
}

std::string crosspointMapMessage(int channels) {
    std::string m{'\xF6', '\0'};
    AppendNumber14(m, channels);
    AppendNumber14(m, 0);
    for (int d = 0; d < channels; ++d) {
        AppendNumber14(m, 1);
        m.push_back(0);
        AppendNumber14(m, (d * 7) % channels);
        AppendNumber14(m, 0);
    }
    return framed(m);
}

std::string inhibitMapMessage(int channels) {
    std::string m{'\xF8', '\0'};
    AppendNumber14(m, channels);
    AppendNumber14(m, 0);
    for (int d = 0; d < channels; ++d) m += inhibitBlock(d, channels);
    return framed(m);
}

std::string salvoEventsMessage() {
    std::string m{'\xEB', '\0'};
    AppendNumber14(m, BenchSalvos);
    AppendNumber14(m, 0);
    for (int k = 0; k < BenchSalvos; ++k) {
        // Every third salvo (k = 0, 3, 6...) gets the value k + 2; the others get 0.
        AppendNumber14(m, k % 3 == 0 ? k + 2 : 0);
        AppendNumber14(m, 0);
    }
    return framed(m);
}

}  // namespace

std::vector<int> InhibitedSources(int destination, int sources) {
    // Seeding by destination alone lets inhibitBlock and LinhbtFileOf rebuild the same set
    // independently.
    std::mt19937 random(static_cast<unsigned>(destination) + 1);
    std::vector<int> inhibited;
    // The first source falls in 0..99 and each step in 1..199, a mean gap of 100; steps are never
    // 0, so the list ascends without duplicates.
    for (int s = static_cast<int>(random() % MeanInhibitGap); s < sources; s += 1 + static_cast<int>(random() % (2 * MeanInhibitGap - 1)))
        inhibited.push_back(s);
    return inhibited;
}

std::string NameTableMessage(int type, int count) {
    // Any type other than 10 or 20 gets the salvo prefix.
    const char* prefix = type == 10 ? "IN " : type == 20 ? "OUT " : "SALVO ";
    std::string m{'\xFC', static_cast<char>(type), '\x08'};
    AppendNumber14(m, count);
    AppendNumber14(m, 0);
    for (int k = 0; k < count; ++k) {
        // 16383 and 16382 share no factor with 7919, so each name appears once, paired with a
        // different number.
        m += channelName(prefix, (k * 7919) % count);  // not in name order
        AppendNumber14(m, k);
    }
    return framed(m);
}

std::string TableSetStream(int channels) {
    return std::string(1, '\xF4') + switcherTypeMessage() + NameTableMessage(10, channels) +
           NameTableMessage(20, channels) + crosspointMapMessage(channels) + inhibitMapMessage(channels) +
           NameTableMessage(50, BenchSalvos) + salvoEventsMessage();
}

test::Bytes LinhbtFileOf(int channels) {
    constexpr std::size_t Header = 4;
    const auto cols = static_cast<std::size_t>(channels);
    test::Bytes file(Header + cols * cols, '0');
    // The channel count goes low byte first, twice; for 16383 (0x3FFF) the header is FF 3F FF 3F.
    file[0] = file[2] = static_cast<std::uint8_t>(channels & 0xFF);
    file[1] = file[3] = static_cast<std::uint8_t>(channels >> 8);
    for (int d = 0; d < channels; ++d)
        for (const int s : InhibitedSources(d, channels)) file[Header + static_cast<std::size_t>(d) * cols + static_cast<std::size_t>(s)] = '1';
    return file;
}

void WriteServerFiles(test::ServerDir& dir, int channels) {
    std::vector<test::Channel> sources, dests;
    for (int k = 0; k < channels; ++k) {
        sources.push_back({channelName("IN ", k), k});
        dests.push_back({channelName("OUT ", k), k});
    }
    dir.write("lalpha.ndf", test::LalphaFile(1201, sources, dests));
    std::vector<std::vector<int>> records(static_cast<std::size_t>(channels));
    for (int d = 0; d < channels; ++d) records[static_cast<std::size_t>(d)] = {(d * 7) % channels};
    dir.write("lxptmap.ndf", test::LxptmapFile(1, records));
    dir.write("linhbt.ndf", LinhbtFileOf(channels));
    dir.write("Status.ndf", test::StatusFile(1));
}

}  // namespace routelet::bench
