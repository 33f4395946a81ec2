/*
 * Checks a server location's address, port and directory path, and loads server names without
 * raising errors. The Accept functions call the silent NormalIpAddress and IpPortOf, and show a
 * message only when those yield nothing. LoadNamesQuietly gives false both for a load that is not
 * Read and for any std::exception.
 */
#include "operations/ServerLocationChecks.h"

#include "files/NdfTables.h"
#include "operations/IpAddress.h"
#include "operations/LeadingNumber.h"

#include <cmath>
#include <exception>

namespace routelet {

std::optional<std::string> NormalIpAddress(std::string text) {
    if (!ValidateIpAddress(text)) return std::nullopt;
    return text;
}

std::optional<std::int32_t> IpPortOf(const std::string& text) {
    const double port = LeadingNumber(text);
    // The negated test also refuses NaN. The range is checked before rounding, so "0.7" is refused
    // while "2.5" passes and becomes 2.
    if (!(port >= 1 && port <= 65535)) return std::nullopt;
    return static_cast<std::int32_t>(std::nearbyint(port));  // ties to even
}

std::optional<std::string> AcceptIpAddress(PanelView& view, std::string text) {
    auto address = NormalIpAddress(std::move(text));
    if (!address) view.messageBox(BadIpAddress, "Data Format Error", MsgIcon::Critical);
    return address;
}

std::optional<std::int32_t> AcceptIpPort(PanelView& view, const std::string& text) {
    const auto port = IpPortOf(text);
    if (!port) view.messageBox(BadIpPort, "Port Error", MsgIcon::None);
    return port;
}

bool AcceptStorablePath(PanelView& view, const std::string& path) {
    if (path.find_first_of("\r\n") == std::string::npos) return true;
    view.messageBox("The name of this directory holds a line break, which the configuration file cannot store.\r"
                    "Please choose another directory.",
                    "Input Error", MsgIcon::None);
    return false;
}

bool LoadNamesQuietly(PanelState& probe) {
    try {
        // Reread::Always makes the probe read the files even when its names look current.
        return ndf::LoadNames(probe, ndf::Reread::Always) == ndf::Load::Read;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace routelet
