// Short messages of the server: device query, password request, switcher
// type and single takes.
#include "link/Inbound.h"

#include "display/MainWindowDrawing.h"
#include "display/TakeConfirmation.h"

#include "ground/LoginPassword.h"
#include "link/MessageReader.h"
#include "link/Outbound.h"

namespace routelet {

namespace {

constexpr std::uint8_t DeviceQueryLetter = 100;  // "d"
constexpr std::uint8_t PasswordRequestKind = 2;
constexpr std::uint8_t SwitcherTypeKind = 1;

void answerDeviceQuery(Panel& panel, const std::string& message) {
    const MessageReader m(message);
    if (!m.checksumOk()) return;
    if (m.size() != 4 && m.size() != 5) return;
    if (m.byte(1) != DeviceQueryLetter) return;
    SendToSwitcher(panel, std::string("\x81\x04\x01\x05\xFF", 5));
}

void answerPasswordRequest(Panel& panel, const std::string& message) {
    const MessageReader m(message);
    if (m.size() != 13 || m.byte(1) != PasswordRequestKind) return;
    PanelState& s = panel.state;
    // A stored password the login message cannot carry was reported when it
    // was read: the operator is asked instead.
    if (!s.IpPassword.empty() && LoginPasswordProblem(s.IpPassword).empty()) {
        SendServerPassword(panel, s.IpPassword);
        return;
    }
    // One prompt at a time. The flag is raised here already, not only when
    // the prompt window activates, so a request arriving before that cannot
    // open a second one; the prompt lowers it when it closes.
    if (s.ServerPasswordOpen == True) return;
    s.ServerPasswordOpen = True;
    panel.view.setZOrder(ZOrderNotTopMost);
    panel.view.showServerPasswordPrompt();
    panel.view.setZOrder(s.StayOnTop);
}

void applySwitcherType(Panel& panel, const std::string& message) {
    const MessageReader m(message);
    if (!m.checksumOk() || m.size() != 10 || m.byte(1) != SwitcherTypeKind) return;
    panel.state.SwitcherType = static_cast<std::int16_t>(m.number(4));
}

void applyTake(Panel& panel, const std::string& message) {
    const MessageReader m(message);
    if (!m.checksumOk() || m.size() != 9) return;
    PanelState& s = panel.state;
    const std::int32_t source = m.number(3);
    const std::int32_t destination = m.number(5);
    // The take names the destination's one source: whatever fed it before,
    // another destination among them, is gone.
    OutputRec& rec = entry(s.Crosspoints, destination);
    rec.Sources[0] = static_cast<std::int16_t>(source);
    rec.SourceCount = 1;
    rec.LinkedCount = 0;
    rec.Route = RouteKind::Source;
    rec.Reported = true;
    ReportRoutedSource(panel, destination, source);
}

}  // namespace

void ProcessDeviceQuery(Panel& panel, const std::string& message) {
    runQuietly([&] { answerDeviceQuery(panel, message); });
}

void ProcessPasswordRequest(Panel& panel, const std::string& message) {
    runQuietly([&] { answerPasswordRequest(panel, message); });
}

void ProcessSwitcherType(Panel& panel, const std::string& message) {
    runQuietly([&] { applySwitcherType(panel, message); });
    DrawMainWindow(panel);
}

void ProcessTake(Panel& panel, const std::string& message) {
    runQuietly([&] { applyTake(panel, message); });
    DrawMainWindow(panel);
}

}  // namespace routelet
