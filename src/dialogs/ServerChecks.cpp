#include "dialogs/ServerChecks.h"

#include "dialogs/DialogText.h"
#include "dialogs/DirectoryList.h"
#include "dialogs/IpAddress.h"
#include "dialogs/LeadingNumber.h"

#include <QDir>
#include <QLineEdit>

#include <cmath>

namespace routelet {

std::optional<std::string> CheckedIpAddress(QLineEdit* box, const std::string& restore, PanelView& view) {
    std::string address = fromQt(box->text());
    if (!ValidateIpAddress(address)) {
        view.messageBox(BadIpAddress, "Data Format Error", MsgIcon::Critical);
        box->setText(toQt(restore));
        box->setFocus();
        return std::nullopt;
    }
    box->setText(toQt(address));
    return address;
}

std::optional<std::int32_t> CheckedIpPort(const QLineEdit* box, PanelView& view) {
    const double port = LeadingNumber(fromQt(box->text()));
    if (!(port >= 1 && port <= 65535)) {
        view.messageBox(BadIpPort, "Port Error", MsgIcon::None);
        return std::nullopt;
    }
    return static_cast<std::int32_t>(std::nearbyint(port));  // ties to even
}

bool AcceptStorablePath(const std::string& path, PanelView& view) {
    if (path.find_first_of("\r\n") == std::string::npos) return true;
    view.messageBox("The name of this directory holds a line break, which the configuration file cannot store.\r"
                    "Please choose another directory.",
                    "Input Error", MsgIcon::None);
    return false;
}

std::string WithTrailingSeparator(std::string path) {
    const char separator = QDir::separator().toLatin1();
    if (path.empty() || path.back() != separator) path += separator;
    return path;
}

std::string ServerPathOf(const DirectoryList& list) {
    return WithTrailingSeparator(pathFromQt(QDir::toNativeSeparators(list.path())));
}

}  // namespace routelet
