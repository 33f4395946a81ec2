/*
 * Builds each message sent to panels from a SwitcherModel, and picks apart the messages panels
 * send back. A builder starts a byte vector with its command byte, appends fields, mostly 14-bit
 * numbers of two bytes each through appendFourteen, and hands the vector to wire::finish for
 * framing. A reader first checks size, command byte and wire::hasValidFrame, then pulls fields out
 * with readFourteen. Builders keep no state and read the model once per call, so a message shows
 * the model as it was at that moment.
 */
#include "ServerMessages.h"

#include <algorithm>

namespace sim::msg {

using wire::appendFourteen;
using wire::finish;
using wire::readFourteen;

namespace {

constexpr std::uint8_t TypeCommand = 0xE5;
constexpr std::uint8_t NamesCommand = 0xFC;
constexpr std::uint8_t MapCommand = 0xF6;
constexpr std::uint8_t InhibitCommand = 0xF8;
constexpr std::uint8_t SalvoEventsCommand = 0xEB;
constexpr std::uint8_t TakeCommand = 0xFE;
constexpr std::uint8_t RequestCommand = 0xF2;
constexpr std::uint8_t SalvoCommand = 0xEA;
constexpr std::uint8_t LoginCommand = 0x80;
constexpr std::uint8_t DeviceCommand = 0x81;
constexpr std::uint8_t DeviceLetter = 100; // "d"
constexpr std::uint8_t SalvoLetter = 100;
constexpr int SalvoRecordLength = 13;

// Shared body of the three name tables: a header of table type, name length, count and a zero,
// then for each index k an 8-byte name slot followed by k. With 16 sources that gives 3 + 2 + 2
// header bytes and 16 × (8 + 2) = 160 entry bytes before finish. nameOf returns a reference, so
// what it refers to must outlive the loop.
Bytes nameTable(int tableType, int count, auto nameOf)
{
    Bytes out{NamesCommand, static_cast<std::uint8_t>(tableType),
              static_cast<std::uint8_t>(SwitcherModel::NameLength)};
    appendFourteen(out, count);
    appendFourteen(out, 0);
    for (int k = 0; k < count; ++k) {
        const std::string& name = nameOf(k);
        for (int i = 0; i < SwitcherModel::NameLength; ++i) {
            // A name shorter than NameLength is blank-filled here and a longer one is cut, so
            // every slot is exactly 8 bytes, whatever the model holds.
            const char c = static_cast<std::size_t>(i) < name.size() ? name[static_cast<std::size_t>(i)] : ' ';
            out.push_back(static_cast<std::uint8_t>(c) & 0x7F);
        }
        appendFourteen(out, k);
    }
    return finish(std::move(out));
}

// The size test comes first, so front() is only reached when the message has the expected length,
// which is above zero for every caller here.
bool isFramed(const Bytes& message, std::uint8_t command, std::size_t length)
{
    return message.size() == length && message.front() == command && wire::hasValidFrame(message);
}

} // namespace

Bytes switcherType(const SwitcherModel& model)
{
    // Fixed leading bytes, the model's type as a 14-bit number, then two zero bytes.
    Bytes out{TypeCommand, 1, 0, 0};
    appendFourteen(out, model.type());
    out.push_back(0);
    out.push_back(0);
    return finish(std::move(out));
}

Bytes sourceNames(const SwitcherModel& model)
{
    // The lambda captures the model by reference and returns a reference into its name storage, so
    // no name is copied before nameTable reads it.
    return nameTable(SourceTable, model.sourceCount(), [&](int k) -> const std::string& { return model.sourceName(k); });
}

Bytes destinationNames(const SwitcherModel& model)
{
    return nameTable(DestinationTable, model.destinationCount(),
                     [&](int k) -> const std::string& { return model.destinationName(k); });
}

Bytes salvoNames(const SwitcherModel& model)
{
    const auto& salvos = model.salvos();
    // at() keeps k inside the salvo list, and the count comes from that same list.
    return nameTable(SalvoTable, static_cast<int>(salvos.size()),
                     [&](int k) -> const std::string& { return salvos.at(static_cast<std::size_t>(k)).name; });
}

// Writes one block per destination, and the blocks differ in length. A routed destination gets
// entry count 1, a status byte, the source and a zero level: 5 bytes. An unrouted one gets entry
// count 0 and a status byte: 3 bytes. With 8 destinations all routed, that is 2 + 4 + 40 = 46
// bytes before finish.
Bytes crosspointMap(const SwitcherModel& model)
{
    Bytes out{MapCommand, 0};
    appendFourteen(out, model.destinationCount());
    appendFourteen(out, 0);
    for (int d = 0; d < model.destinationCount(); ++d) {
        const int source = model.routedSource(d);
        const bool routed = source != SwitcherModel::NoSource;
        appendFourteen(out, routed ? 1 : 0);
        out.push_back(0); // status
        if (routed) {
            appendFourteen(out, source);
            appendFourteen(out, 0); // level
        }
    }
    return finish(std::move(out));
}

// Run-length codes one destination's row. Each piece carries high × 128 + low, with low at most 63
// and high at most 127. For example, a run of 200 inhibited sources gives high 1 and low 63 (191),
// then high 0 and low 9. A run of 130 fits one piece: high 1, low 2. Every piece takes at least 1
// off the length, so the inner loop ends.
void appendInhibitRuns(Bytes& out, const std::vector<bool>& row)
{
    // The pieces are gathered apart from out because their count has to be written ahead of them.
    Bytes runs;
    int runCount = 0;
    std::size_t s = 0;
    while (s < row.size()) {
        const bool value = row[s];
        std::size_t end = s;
        while (end < row.size() && row[end] == value)
            ++end;
        int length = static_cast<int>(end - s);
        while (length > 0) {
            const int high = std::min(length / 128, 127);
            const int low = std::min(length - high * 128, 63);
            runs.push_back(static_cast<std::uint8_t>(low | (value ? 64 : 0)));
            runs.push_back(static_cast<std::uint8_t>(high));
            ++runCount;
            length -= high * 128 + low;
        }
        s = end;
    }
    appendFourteen(out, runCount);
    out.insert(out.end(), runs.begin(), runs.end());
}

Bytes inhibitMap(const SwitcherModel& model, int first, int count)
{
    // Out-of-range requests are cut down rather than refused. With 8 destinations, first 6 and
    // count 5 become count 2, and a first past the end gives an empty map.
    first = std::clamp(first, 0, model.destinationCount());
    count = std::clamp(count, 0, model.destinationCount() - first);
    Bytes out{InhibitCommand, 0};
    appendFourteen(out, count);
    appendFourteen(out, first);
    // One row buffer is reused; every destination overwrites all of its cells before they are
    // coded.
    std::vector<bool> row(static_cast<std::size_t>(model.sourceCount()));
    for (int d = first; d < first + count; ++d) {
        for (int s = 0; s < model.sourceCount(); ++s)
            row[static_cast<std::size_t>(s)] = model.isInhibited(d, s);
        appendInhibitRuns(out, row);
    }
    return finish(std::move(out));
}

// After the salvo count and a zero, each salvo gives its key and crosspoint count, then one
// fixed-size record per crosspoint, holding destination and source.
Bytes salvoEvents(const SwitcherModel& model)
{
    const auto& salvos = model.salvos();
    Bytes out{SalvoEventsCommand, 0};
    appendFourteen(out, static_cast<int>(salvos.size()));
    appendFourteen(out, 0);
    for (const Salvo& salvo : salvos) {
        appendFourteen(out, salvo.key);
        appendFourteen(out, static_cast<int>(salvo.crosspoints.size()));
        for (const Crosspoint& xp : salvo.crosspoints) {
            const std::size_t recordStart = out.size();
            appendFourteen(out, xp.destination);
            // A negative source (nothing routed) is sent as sourceCount, the number panels treat
            // as OFF.
            appendFourteen(out, xp.source < 0 ? model.sourceCount() : xp.source);
            // The two numbers take 4 bytes; the resize fills the other 9 of the 13-byte record
            // with zeros.
            out.resize(recordStart + SalvoRecordLength, 0);
        }
    }
    return finish(std::move(out));
}

Bytes take(const SwitcherModel& model, int destination)
{
    const int source = model.routedSource(destination);
    const bool off = source == SwitcherModel::NoSource;
    Bytes out{TakeCommand};
    appendFourteen(out, off ? TakeModeOff : TakeModeSource);
    // A panel shows the source one past the real ones as "- OFF -".
    appendFourteen(out, off ? model.sourceCount() : source);
    appendFourteen(out, destination);
    return finish(std::move(out));
}

Bytes routeReport(const SwitcherModel& model, int destination)
{
    // A take can state OFF only on the type that has it. So nothing routed on the other type is
    // reported as one crosspoint-map block: count 1, this destination as the first, zero entries,
    // a status byte.
    if (model.hasOffSource() || model.routedSource(destination) != SwitcherModel::NoSource)
        return take(model, destination);
    Bytes out{MapCommand, 0};
    appendFourteen(out, 1);
    appendFourteen(out, destination);
    appendFourteen(out, 0); // no entries
    out.push_back(0);       // status
    return finish(std::move(out));
}

Bytes passwordRequest()
{
    return finish(Bytes{RequestCommand, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

Bytes deviceQuery() { return finish(Bytes{DeviceCommand, DeviceLetter}); }

Bytes deviceAnswer() { return finish(Bytes{DeviceCommand, 4, 1}); }

// Needs exactly 13 bytes. Bytes 1 to 5 each supply 7 bits, lowest group first: bytes 0, 1, 0, 0, 0
// give 1 << 7 = 128, which is WantCrosspointMap. The 35 gathered bits are masked to 31 so the
// result fits an int.
std::optional<int> tableRequestMask(const Bytes& message)
{
    if (!isFramed(message, RequestCommand, 13))
        return std::nullopt;
    long long mask = 0;
    for (int group = 0; group < 5; ++group)
        mask |= static_cast<long long>(message[static_cast<std::size_t>(1 + group)]) << (7 * group);
    return static_cast<int>(mask & 0x7FFFFFFF);
}

std::optional<CrosspointChange> crosspointChange(const Bytes& message)
{
    if (!isFramed(message, TakeCommand, 9))
        return std::nullopt;
    // Mode, source and destination sit at offsets 1, 3 and 5, two bytes each.
    return CrosspointChange{readFourteen(message, 1), readFourteen(message, 3), readFourteen(message, 5)};
}

std::optional<int> salvoExecute(const Bytes& message)
{
    if (!isFramed(message, SalvoCommand, 6) || message[1] != SalvoLetter)
        return std::nullopt;
    return readFourteen(message, 2);
}

std::optional<Login> login(const Bytes& message)
{
    // A login can vary in length. The password is everything between the count byte and the last
    // two frame bytes, so a 5-byte login gives an empty password. The count byte is passed on
    // unchecked against the password length.
    if (message.size() < 5 || message.front() != LoginCommand || message[1] != 0 || !wire::hasValidFrame(message))
        return std::nullopt;
    return Login{message[2], Bytes(message.begin() + 3, message.end() - 2)};
}

bool isDeviceQuery(const Bytes& message)
{
    return (message.size() == 4 || message.size() == 5) && message.front() == DeviceCommand
        && message[1] == DeviceLetter && wire::hasValidFrame(message);
}

// Only a byte-for-byte match with what deviceAnswer builds counts.
bool isDeviceAnswer(const Bytes& message) { return message == deviceAnswer(); }

// A code unit 0x0141 gives 0x41 then 0x01; 0x0041 gives only 0x41, since its zero high byte is
// dropped.
Bytes passwordBytes(const std::u16string& password)
{
    Bytes out;
    for (char16_t unit : password) {
        for (std::uint8_t b : {static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)})
            if (b != 0)
                out.push_back(b);
    }
    return out;
}

} // namespace sim::msg
