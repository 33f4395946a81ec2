// Turns the trace on into a throw-away file for one test and reads it back.
#pragma once

#include "ground/Trace.h"

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace routelet::test {

// Length of "2024-03-05T14:07:09.042 " at the start of every line.
constexpr std::size_t TraceStampLength = 24;

class TraceCapture {
public:
    TraceCapture() {
        std::string error;
        if (!trace::open(path(), error)) throw std::runtime_error(error);
    }
    ~TraceCapture() { trace::close(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string path() const { return dir_.filePath("trace.log").toStdString(); }

    // Everything written so far, time stamps included.
    std::string text() const {
        trace::writeHeldLine();
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // The lines written so far, each without its time stamp.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(text());
        for (std::string line; std::getline(in, line);)
            out.push_back(line.size() >= TraceStampLength ? line.substr(TraceStampLength) : line);
        return out;
    }

    // Lines that start with prefix, in order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : lines())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace routelet::test
