/*
 * Builds the byte images of the network data files from the switcher model and parses the
 * crosspoint command files; nothing here touches the disk. Every builder appends to a fresh Bytes,
 * using 16-bit little-endian integers and space-padded names. The variable layouts size themselves
 * from the model's counts, while the fixed layouts always emit FixedChannels entries and fill the
 * channels the model lacks.
 */
#include "NdfLayouts.h"

namespace sim::ndf {

namespace {

void appendInteger(Bytes& out, int value)
{
    // Passing through int16 keeps the low 16 bits in two's complement: -1 becomes 0xFF 0xFF and
    // 300 becomes 0x2C 0x01, low byte first.
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void appendName(Bytes& out, std::string_view name)
{
    // Longer names are cut at NameLength, shorter ones padded with spaces.
    for (int i = 0; i < SwitcherModel::NameLength; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::size_t>(i) < name.size() ? name[static_cast<std::size_t>(i)] : ' '));
}

int readInteger(const Bytes& content, std::size_t offset)
{
    // Reverses appendInteger, so 0xFF 0xFF reads back as -1; at throws for an offset past the end,
    // which wideCommand rules out by checking the size first.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(content.at(offset) | (content.at(offset + 1) << 8)));
}

} // namespace

bool fitsFixedLayouts(const SwitcherModel& model)
{
    return !model.hasOffSource() && model.sourceCount() <= FixedChannels
        && model.destinationCount() <= FixedChannels;
}

Bytes variableAlphaFile(const SwitcherModel& model)
{
    Bytes out;
    appendInteger(out, model.type());
    appendInteger(out, model.sourceCount());
    for (int s = 0; s < model.sourceCount(); ++s)
        appendName(out, model.sourceName(s));
    // The number list is just 0..S-1, one 16-bit integer each.
    for (int s = 0; s < model.sourceCount(); ++s)
        appendInteger(out, s);
    appendInteger(out, model.destinationCount());
    for (int d = 0; d < model.destinationCount(); ++d)
        appendName(out, model.destinationName(d));
    for (int d = 0; d < model.destinationCount(); ++d)
        appendInteger(out, d);
    return out;
}

Bytes fixedAlphaFile(const SwitcherModel& model)
{
    Bytes out;
    for (int s = 0; s < FixedChannels; ++s)
        appendName(out, s < model.sourceCount() ? model.sourceName(s) : SwitcherModel::UnusedName);
    for (int s = 0; s < FixedChannels; ++s)
        out.push_back(static_cast<std::uint8_t>(s));
    for (int d = 0; d < FixedChannels; ++d)
        appendName(out, d < model.destinationCount() ? model.destinationName(d) : SwitcherModel::UnusedName);
    for (int d = 0; d < FixedChannels; ++d)
        out.push_back(static_cast<std::uint8_t>(d));
    return out;
}

Bytes variableCrosspointMap(const SwitcherModel& model, std::uint8_t counter)
{
    Bytes out{counter};
    appendInteger(out, model.destinationCount());
    for (int d = 0; d < model.destinationCount(); ++d) {
        const int source = model.routedSource(d);
        // Each destination gets a count k, 0 when unrouted, else 1 followed by the source:
        // destinations 0 on source 3 and 1 unrouted give the counter, 02 00, 01 00 03 00, 00 00.
        if (source == SwitcherModel::NoSource) {
            appendInteger(out, 0);
        } else {
            appendInteger(out, 1);
            appendInteger(out, source);
        }
    }
    return out;
}

Bytes fixedCrosspointMap(const SwitcherModel& model, std::uint8_t counter)
{
    Bytes out{counter};
    for (int d = 0; d < FixedChannels; ++d) {
        // Destinations beyond the model's count and negative source numbers are written as 0.
        const int source = d < model.destinationCount() ? model.routedSource(d) : 0;
        out.push_back(static_cast<std::uint8_t>(source < 0 ? 0 : source));
    }
    return out;
}

Bytes variableInhibitMap(const SwitcherModel& model)
{
    Bytes out;
    appendInteger(out, model.destinationCount());
    appendInteger(out, model.sourceCount());
    for (int d = 0; d < model.destinationCount(); ++d)
        for (int s = 0; s < model.sourceCount(); ++s)
            out.push_back(model.isInhibited(d, s) ? '1' : '0');
    return out;
}

Bytes fixedInhibitMap(const SwitcherModel& model)
{
    // Starts as FixedChannels x FixedChannels zeros; only the model's own channels are filled in,
    // at index d * FixedChannels + s.
    Bytes out(static_cast<std::size_t>(FixedChannels) * FixedChannels, 0);
    for (int d = 0; d < model.destinationCount() && d < FixedChannels; ++d)
        for (int s = 0; s < model.sourceCount() && s < FixedChannels; ++s)
            out[static_cast<std::size_t>(d * FixedChannels + s)] = model.isInhibited(d, s) ? 1 : 0;
    return out;
}

Bytes statusFile(const SwitcherModel& model)
{
    return Bytes{static_cast<std::uint8_t>(model.linkUp() ? 1 : 0)};
}

std::optional<Crosspoint> narrowCommand(const Bytes& content)
{
    if (content.size() < 2)
        return std::nullopt;
    // The bytes are unsigned, so a narrow command addresses channels 0..255 only.
    return Crosspoint{content[0], content[1]};
}

std::optional<Crosspoint> wideCommand(const Bytes& content)
{
    if (content.size() < 4)
        return std::nullopt;
    return Crosspoint{readInteger(content, 0), readInteger(content, 2)};
}

} // namespace sim::ndf
