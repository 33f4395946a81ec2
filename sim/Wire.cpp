#include "Wire.h"

#include <algorithm>

namespace sim::wire {

namespace {

// Sum of message[1 .. message.size() - trailer), modulo 128.
std::uint8_t checksumOf(const Bytes& message, std::size_t trailer)
{
    unsigned sum = 0;
    for (std::size_t i = 1; i + trailer < message.size(); ++i)
        sum = (sum + message[i]) % 128;
    return static_cast<std::uint8_t>(sum);
}

} // namespace

void appendFourteen(Bytes& out, int n)
{
    // A number that does not fit is clamped, so that a model beyond the range
    // still answers.
    const int value = std::clamp(n, 0, LargestFourteen);
    out.push_back(static_cast<std::uint8_t>(value % 128));
    out.push_back(static_cast<std::uint8_t>(value / 128));
}

int readFourteen(const Bytes& message, std::size_t offset)
{
    return message.at(offset + 1) * 128 + message.at(offset);
}

Bytes finish(Bytes message)
{
    message.push_back(checksumOf(message, 0));
    message.push_back(EndOfMessage);
    return message;
}

bool hasValidFrame(const Bytes& message)
{
    if (message.size() < 3 || message.back() != EndOfMessage)
        return false;
    // Checksum and end byte are left out of the sum.
    return checksumOf(message, 2) == message[message.size() - 2];
}

bool isOneByteMessage(std::uint8_t b)
{
    return b == 0xF5 || b == 0xF4 || b == 0xF1 || b == 0xF3;
}

namespace {
constexpr std::uint8_t LoginCommand = 0x80;
}

MessageCutter::MessageCutter(std::size_t capacity) : capacity_(capacity) {}

bool MessageCutter::append(const std::uint8_t* data, std::size_t size)
{
    compact();
    buffer_.insert(buffer_.end(), data, data + size);
    if (buffered() <= capacity_)
        return true;
    drop(buffered() - capacity_);
    return false;
}

std::optional<Bytes> MessageCutter::next()
{
    while (start_ < buffer_.size()) {
        const std::uint8_t first = buffer_[start_];
        if (!isCommandByte(first) || first == EndOfMessage) {
            drop(1); // data byte outside a message, or a stray end byte
            continue;
        }
        if (isOneByteMessage(first))
            return take(1);
        if (first == LoginCommand) {
            bool waiting = false;
            if (auto login = cutLogin(waiting))
                return login;
            if (waiting)
                return std::nullopt;
            continue;
        }
        // Framed message: the next byte with bit 7 set must be the end byte.
        const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(start_) + 1;
        const auto it = std::find_if(begin, buffer_.end(), isCommandByte);
        if (it == buffer_.end())
            return std::nullopt;
        const auto length = static_cast<std::size_t>(it - begin) + 1;
        if (*it == EndOfMessage)
            return take(length + 1);
        drop(length); // cut short by a new command byte
    }
    return std::nullopt;
}

// Login: 80, 0, character count n, the password bytes, checksum, FF. A
// character may give one or two bytes, so the password runs n..2n bytes; the
// first of those lengths whose frame checks out is the message. When all of
// them have arrived and none checks out, the command byte is dropped.
std::optional<Bytes> MessageCutter::cutLogin(bool& waiting)
{
    waiting = false;
    const std::size_t available = buffered();
    if (available < 3) {
        waiting = true;
        return std::nullopt;
    }
    if (buffer_[start_ + 1] != 0) {
        drop(1);
        return std::nullopt;
    }
    const std::size_t characters = buffer_[start_ + 2];
    for (std::size_t passwordBytes = characters; passwordBytes <= 2 * characters; ++passwordBytes) {
        const std::size_t length = 5 + passwordBytes;
        if (length > available) {
            waiting = true;
            return std::nullopt;
        }
        const Bytes candidate(buffer_.begin() + static_cast<std::ptrdiff_t>(start_),
                              buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + length));
        if (hasValidFrame(candidate)) {
            drop(length);
            return candidate;
        }
    }
    drop(1);
    return std::nullopt;
}

Bytes MessageCutter::take(std::size_t count)
{
    const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(start_);
    Bytes message(from, from + static_cast<std::ptrdiff_t>(count));
    drop(count);
    return message;
}

void MessageCutter::drop(std::size_t count)
{
    start_ = std::min(buffer_.size(), start_ + count);
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
}

void MessageCutter::compact()
{
    if (start_ == 0)
        return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
}

} // namespace sim::wire
