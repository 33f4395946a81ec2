/*
 * Builds byte images of the network data files field by field and stages them in a temporary
 * server directory whose file times only move forward. NdfWriter appends 16-bit little-endian
 * integers, single bytes, 8-character blank-padded names and raw text to one buffer. The file
 * builders chain those calls in each format's field order and return the buffer. ServerDir starts
 * its clock at a whole second an hour before now and steps it 10 ms per write, so each rewrite
 * gets a later modification time than any before.
 */
#include "support/NdfFixtures.h"

#include <fstream>
#include <stdexcept>

namespace routelet::test {

NdfWriter& NdfWriter::integer(int value) {
    // The cast to 16 bits keeps only the low bits: 300 gives 2C 01, and -1 gives FF FF.
    const auto v = static_cast<std::uint16_t>(value);
    bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

NdfWriter& NdfWriter::byte(int value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    return *this;
}

NdfWriter& NdfWriter::name(const std::string& text) {
    // Longer names are cut and shorter ones blank-filled: "CAMERA 12" becomes "CAMERA 1", and
    // "GFX" becomes "GFX" plus five blanks.
    std::string padded = text.substr(0, 8);
    padded.resize(8, ' ');
    return raw(padded);
}

NdfWriter& NdfWriter::raw(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

std::vector<Channel> NumberedChannels(const std::string& prefix, int count) {
    std::vector<Channel> channels;
    for (int n = 0; n < count; ++n) channels.push_back({prefix + std::to_string(n), n});
    return channels;
}

Bytes LalphaFile(int switcherType, const std::vector<Channel>& sources, const std::vector<Channel>& dests) {
    NdfWriter w;
    // The order is type, source count, every source name, then every source number, and the same
    // again for destinations.
    w.integer(switcherType).integer(static_cast<int>(sources.size()));
    for (const Channel& c : sources) w.name(c.name);
    for (const Channel& c : sources) w.integer(c.number);
    w.integer(static_cast<int>(dests.size()));
    for (const Channel& c : dests) w.name(c.name);
    for (const Channel& c : dests) w.integer(c.number);
    return w.bytes();
}

Bytes FixedAlphaFile() {
    NdfWriter w;
    // The fixed format has no counts: 256 names, then one byte per number.
    for (int n = 0; n < 256; ++n) w.name("S" + std::to_string(n));
    for (int n = 0; n < 256; ++n) w.byte(n);
    for (int n = 0; n < 256; ++n) w.name("D" + std::to_string(n));
    for (int n = 0; n < 256; ++n) w.byte(n);
    return w.bytes();
}

Bytes LxptmapFile(int counter, const std::vector<std::vector<int>>& records) {
    NdfWriter w;
    // The counter is a single byte; each record is its length followed by its sources.
    w.byte(counter).integer(static_cast<int>(records.size()));
    for (const auto& record : records) {
        w.integer(static_cast<int>(record.size()));
        for (int source : record) w.integer(source);
    }
    return w.bytes();
}

Bytes FixedXptmapFile(int counter, const std::vector<int>& routed) {
    NdfWriter w;
    w.byte(counter);
    // Entries past 256 are dropped.
    for (std::size_t i = 0; i < 256; ++i) w.byte(i < routed.size() ? routed[i] : 0);
    return w.bytes();
}

Bytes LinhbtFile(int rows, int cols, const std::string& cells) {
    NdfWriter w;
    w.integer(rows).integer(cols).raw(cells);
    return w.bytes();
}

Bytes FixedInhbtFile(const std::vector<std::pair<int, int>>& inhibited) {
    // There is one 256-byte row per destination, so (2, 5) sets index 517. at() throws for a pair
    // outside 0..255.
    Bytes bytes(65536, 0);
    for (const auto& [dest, source] : inhibited) bytes.at(static_cast<std::size_t>(dest) * 256 + source) = 1;
    return bytes;
}

Bytes StatusFile(int status) { return NdfWriter().byte(status).bytes(); }

ServerDir::ServerDir() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
    nextTime_ = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
                std::chrono::hours(1);
}

std::string ServerDir::path() const {
    return (std::filesystem::path(dir_.path().toStdString()) / "").string();
}

std::filesystem::path ServerDir::file(const std::string& name) const { return std::filesystem::path(path() + name); }

void ServerDir::writeKeepingTime(const std::string& name, const Bytes& bytes) {
    std::error_code error;
    // When the file does not exist yet, error is set and the time written by write() stands.
    const auto before = std::filesystem::last_write_time(file(name), error);
    write(name, bytes);
    if (!error) setTime(name, before);
}

void ServerDir::write(const std::string& name, const Bytes& bytes) {
    {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + name);
    }
    nextTime_ += std::chrono::milliseconds(10);
    setTime(name, nextTime_);
}

void ServerDir::remove(const std::string& name) { std::filesystem::remove(file(name)); }

void ServerDir::setTime(const std::string& name, std::filesystem::file_time_type time) {
    std::filesystem::last_write_time(file(name), time);
}

void ServerDir::writeSmallSwitcher(int switcherType) {
    const std::vector<Channel> sources = {{"CAM 4", 3}, {"CAM 1", 0}, {"CAM 2", 1}, {"CAM 3", 2},
                                          {"VTR 1", 4}, {"VTR 2", 5}, {"GFX", 6},   {"BARS", 7}};
    write("lalpha.ndf", LalphaFile(switcherType, sources, NumberedChannels("OUT ", 4)));
    // Record d holds source d + 1.
    write("lxptmap.ndf", LxptmapFile(1, {{1}, {2}, {3}, {4}}));
    // There are 4 rows × 8 columns, 32 cells in all.
    write("linhbt.ndf", LinhbtFile(4, 8, std::string(32, '0')));
    write("Status.ndf", StatusFile(1));
}

}  // namespace routelet::test
