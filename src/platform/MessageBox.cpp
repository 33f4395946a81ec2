/*
 * Shows modal boxes through QMessageBox unless a handler has been installed; an installed handler
 * alone answers, and no window appears.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>

namespace routelet::platform {

namespace {

// Kept in a function-local static, so it exists on first use; an empty function means the real box
// is shown.
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical: return QMessageBox::Critical;
        case MsgIcon::Exclamation: return QMessageBox::Warning;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString displayText(const std::string& text) {
    QString t = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // Turning "\r\n" into one newline before lone carriage returns keeps a CRLF from giving two
    // lines.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

}  // namespace

MsgResult showMessageBox(QWidget* parent, const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) {
    if (handler()) return handler()(text, title, icon, buttons);
    QMessageBox box(qtIcon(icon), displayText(title), displayText(text),
                    buttons == MsgButtons::OkCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                    parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);  // never hidden behind a top-most panel
    // Any answer but Cancel counts as Ok.
    return box.exec() == QMessageBox::Cancel ? MsgResult::Cancel : MsgResult::Ok;
}

void setMessageBoxHandler(MessageBoxHandler h) { handler() = std::move(h); }

}  // namespace routelet::platform
