/*
 * Builds the modal information dialog and fills it from the panel's state each time it is shown.
 * The constructor lays out a drawn logo, fixed maker texts and two group boxes, and keeps pointers
 * to the labels that change. refresh then writes the active server's location, the controlled
 * destination, the rates and the version. A reference to the Panel is held, so the panel must
 * outlive the dialog.
 */
#include "dialogs/AboutDialog.h"

#include "ground/Failover.h"

#include "dialogs/DialogText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace routelet {

namespace {

// refresh compares the location against this text to decide whether to append the server role
// note. The constructor's "Not specified" placeholders are replaced on the first show.
const char* const NotSpecified = "Not Specified";

// The label is parented to the grid's widget, which is the group box the grid was built on.
QLabel* addLabel(QGridLayout* grid, const char* name, const char* caption, int row, int column) {
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // paths and names are shown as they are, never as markup
    grid->addWidget(label, row, column);
    return label;
}

// The panel's own mark: a small crosspoint grid with one route lit.
QPixmap drawLogo() {
    // On a 64-pixel square with a margin of 10, the step is (64-20)/3, about 14.67. The grid lines
    // fall near 10, 24.7, 39.3 and 54. The dot at row 2, column 1 is red with radius 5.5; the
    // others are grey with radius 3.
    constexpr int size = 64, cells = 4, margin = 10;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 32, 48));
    p.drawRoundedRect(QRectF(0, 0, size, size), 10, 10);
    const double step = double(size - 2 * margin) / (cells - 1);
    p.setPen(QPen(QColor(90, 110, 140), 2));
    for (int i = 0; i < cells; ++i) {
        p.drawLine(QPointF(margin, margin + i * step), QPointF(size - margin, margin + i * step));
        p.drawLine(QPointF(margin + i * step, margin), QPointF(margin + i * step, size - margin));
    }
    p.setPen(Qt::NoPen);
    for (int row = 0; row < cells; ++row) {
        for (int col = 0; col < cells; ++col) {
            const bool routed = row == 2 && col == 1;
            p.setBrush(routed ? QColor(255, 64, 64) : QColor(192, 192, 192));
            const double r = routed ? 5.5 : 3;
            p.drawEllipse(QPointF(margin + col * step, margin + row * step), r, r);
        }
    }
    return pixmap;
}

std::string destinationText(const PanelState& s) {
    // One is added to the stored number before display. A stored 4 shows as "Output 5 - (name)".
    const int number = valueAt(s.DestListNumbers, s.DestIndex) + 1;
    return "Output " + std::to_string(number) + " - (" + valueAt(s.DestList, s.DestIndex) + ")";
}

// With a backup set, which of the two servers the location is.
QString serverRoleNote(const PanelState& s) {
    // With TcpIpMode false the panel is in file mode, so the file backup is checked; otherwise the
    // TCP backup is.
    const bool backupSet = isFalse(s.TcpIpMode) ? HasFileBackup(s) : HasTcpBackup(s);
    if (!backupSet) return {};
    return s.ActiveServer == ServerRole::Backup ? QStringLiteral(" (backup server in use)")
                                                : QStringLiteral(" (main server; a backup is set)");
}

}  // namespace

AboutDialog::AboutDialog(Panel& panel, QWidget* parent) : QDialog(parent), panel_(panel) {
    // Object names such as frmKVR3about and cmdAboutquit are what the automation channel looks up.
    // For example, "click cmdAboutquit" closes the dialog, and "state" reports frmKVR3about as the
    // modal.
    setObjectName("frmKVR3about");
    setWindowTitle("TRQ KVR-3 Routelet Information");
    setModal(true);

    auto* logo = new QLabel(this);
    logo->setObjectName("Image1");
    logo->setPixmap(drawLogo());
    logo->setAlignment(Qt::AlignTop);

    auto* maker = new QVBoxLayout;
    for (const auto& [name, text] : {std::pair{"lblMakerName", "Routelet destination panel"},
                                     std::pair{"lblMakerAddress", "A control panel for one output of a video routing switcher"},
                                     std::pair{"lblMakerContact", "Questions and reports: see the project's README"}}) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        maker->addWidget(label);
    }
    maker->addStretch();

    auto* versionFrame = new QGroupBox("Version Information", this);
    versionFrame->setObjectName("frmVersionInfo");
    auto* versionGrid = new QGridLayout(versionFrame);
    // The text is set on every show by refresh, not here.
    versionInfo_ = addLabel(versionGrid, "lblVersionInfo", "", 0, 0);

    auto* setupFrame = new QGroupBox("Setup Information", this);
    setupFrame->setObjectName("frmSetupInfo");
    auto* setupGrid = new QGridLayout(setupFrame);
    addLabel(setupGrid, "lblSrvLoc", "TRQ Gridhost Location", 0, 0);
    serverLocation_ = addLabel(setupGrid, "lblServerLocation", "Not specified", 0, 1);
    addLabel(setupGrid, "lblOtCtl", "Destination Under Control", 1, 0);
    outputControlled_ = addLabel(setupGrid, "lblOutputControlled", "Not specified", 1, 1);
    addLabel(setupGrid, "lblRefresh", "Refresh Rate:", 2, 0);
    rate_ = addLabel(setupGrid, "lblRate", "", 2, 1);
    addLabel(setupGrid, "lblTimeOutPeriod", "Timeout Period:", 3, 0);
    timeOut_ = addLabel(setupGrid, "lblTimeOut", "", 3, 1);

    auto* quit = new QPushButton("&Ok", this);
    quit->setObjectName("cmdAboutquit");
    quit->setDefault(true);
    connect(quit, &QPushButton::clicked, this, &AboutDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(logo);
    top->addLayout(maker, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(versionFrame);
    layout->addWidget(setupFrame);
    layout->addLayout(buttons);
}

void AboutDialog::showEvent(QShowEvent* event) {
    // refresh runs before the base showEvent, so the dialog first appears with texts matching the
    // current state.
    refresh();
    QDialog::showEvent(event);
}

void AboutDialog::refresh() {
    const PanelState& s = panel_.state;
    std::string location = NotSpecified, destination = NotSpecified;
    // The server in use: the backup's location while the panel runs on it.
    if (isFalse(s.TcpIpMode)) {
        if (!ActiveServerPath(s).empty()) {
            location = ActiveServerPath(s) + "*.ndf";
            destination = destinationText(s);
        }
    } else if (ActiveIpAddress(s) != "0.0.0.0" && !isFalse(s.SwitcherLinkOk)) {
        location = ActiveIpAddress(s);
        destination = destinationText(s);
    }
    // A file path is converted with pathToQt, while an IP address goes through toQt.
    QString shown = isFalse(s.TcpIpMode) ? pathToQt(location) : toQt(location);
    // The server role note is appended only when a location is known.
    if (location != NotSpecified) shown += serverRoleNote(s);
    serverLocation_->setText(shown);
    outputControlled_->setText(toQt(destination));
    rate_->setText(QString::number(s.RefreshRate) + " Milliseconds");
    timeOut_->setText(QString::number(s.TimeOut) + " Seconds");
    versionInfo_->setText("KVR-3 Routelet\nVersion " ROUTELET_VERSION);  // the version --version prints
}

}  // namespace routelet
