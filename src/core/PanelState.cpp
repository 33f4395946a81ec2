/*
 * Holds the panel state's defaults and helpers. InhibitTable keeps a bounds-checked grid in one
 * vector, stored row by row. computeTimeOutCycles turns a timeout into refresh cycles with
 * ties-to-even rounding. InitPanelState resets every field, then sizes the tables and numbers the
 * source names.
 */
#include "core/PanelState.h"

#include <cmath>
#include <cstdio>

namespace routelet {

// Negative sizes clamp to 0. assign zeroes every cell and drops earlier contents, even when the
// sizes are unchanged.
void InhibitTable::resize(int rows, int cols) {
    rows_ = rows > 0 ? rows : 0;
    cols_ = cols > 0 ? cols : 0;
    cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), 0);
}

// Reading outside the grid gives 0. The index is row times cols plus col; with 256 columns, cell
// (1,2) is 258.
std::int16_t InhibitTable::at(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return 0;
    return cells_[static_cast<std::size_t>(row) * cols_ + col];
}

// Writing outside the grid is silently ignored.
void InhibitTable::set(int row, int col, std::int16_t value) {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return;
    cells_[static_cast<std::size_t>(row) * cols_ + col] = static_cast<InhibitCell>(value);
}

std::int64_t roundHalfEven(double value) {
    // For example, 2.5 rounds to 2 and 3.5 rounds to 4.
    return static_cast<std::int64_t>(std::nearbyint(value));  // default rounding mode: to nearest, ties to even
}

// A zero rate returns 0 instead of dividing by zero. With the defaults 100 and 50, the result is
// 1000/100*50 = 500.
std::int64_t computeTimeOutCycles(std::int32_t refreshRate, std::int32_t timeOut) {
    if (refreshRate == 0) return 0;
    return roundHalfEven(1000.0 / refreshRate * timeOut);
}

void InitPanelState(PanelState& s) {
    // Assigning a fresh PanelState first means any field not set below keeps its value-initialized
    // default.
    s = PanelState{};
    s.StayOnTop = ZOrderTopMost;
    s.DestIndex = s.OutputChannel = s.PresetIndex = 0;
    s.StatusByte = 0;
    s.XptMapCounter = 0;
    s.SwitcherLinkOk = False;
    s.CurrentColor = PaletteRed;
    s.PresetColor = PaletteLightGrey;
    s.SelectorBusy = False;
    s.LoginOk = False;
    s.UserName.clear();
    s.UserPassword.clear();
    s.HideInhibits = True;
    s.NumSources = 256;
    s.NumDestinations = 256;

    // SourceList and SalvoNames are always given 256 entries, whatever the source and destination
    // counts.
    s.SourceList.assign(256, std::string());
    s.DestList.assign(static_cast<std::size_t>(s.NumDestinations), std::string());
    s.SalvoNames.assign(256, std::string());
    s.Crosspoints.assign(static_cast<std::size_t>(s.NumDestinations), OutputRec{});
    s.InhibitMap.resize(s.NumDestinations, s.NumSources);
    s.SourcePosition.assign(static_cast<std::size_t>(s.NumSources), 0);
    s.SourceListNumbers.assign(static_cast<std::size_t>(s.NumSources), 0);
    s.DestListNumbers.assign(static_cast<std::size_t>(s.NumDestinations), 0);
    s.SourceAlphas.assign(static_cast<std::size_t>(s.NumSources), std::string());

    s.RefreshRate = 100;
    s.TimeOut = 50;
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);

    s.IpPollPeriod = 1;
    s.IpTimeOut = 30;
    s.IpAddress = "0.0.0.0";
    s.IpPort = 1250;
    s.PendingRequests = PendingAll;

    // Names run from Inpt0001 to Inpt0256, numbered n+1 and zero-padded to four digits; they fit
    // the 16-byte buffer.
    for (int n = 0; n < s.NumSources; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Inpt%04d", n + 1);
        s.SourceAlphas[static_cast<std::size_t>(n)] = name;
    }
}

}  // namespace routelet
