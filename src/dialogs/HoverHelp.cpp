#include "dialogs/HoverHelp.h"

#include <QEnterEvent>
#include <QHoverEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace routelet {

HoverHelp::HoverHelp(QLabel* label, std::function<bool()> tcpIpSelected, QObject* parent)
    : QObject(parent), label_(label), tcpIpSelected_(std::move(tcpIpSelected)) {}

void HoverHelp::addControl(QWidget* control, std::optional<SetupHelpTopic> topic) {
    controls_[control] = topic;
}

void HoverHelp::start() {
    for (const auto& [control, topic] : controls_) {
        if (!topic) continue;
        control->setMouseTracking(true);  // a frame sees the mouse on its own area only by tracking
        watch(control);
    }
}

// The control and its inner parts (a text box's or a list's own children);
// other registered controls inside it are watched for themselves.
void HoverHelp::watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!controls_.contains(child)) watch(child);
}

QWidget* HoverHelp::controlAt(QWidget* watched, QPoint localPos) const {
    QWidget* w = watched->childAt(localPos);
    if (!w) w = watched;
    for (; w; w = w->parentWidget())
        if (controls_.contains(w)) return w;
    return nullptr;
}

bool HoverHelp::eventFilter(QObject* watched, QEvent* event) {
    QPointF pos;
    switch (event->type()) {
        case QEvent::Enter: pos = static_cast<QEnterEvent*>(event)->position(); break;
        case QEvent::MouseMove: pos = static_cast<QMouseEvent*>(event)->position(); break;
        case QEvent::HoverMove: pos = static_cast<QHoverEvent*>(event)->position(); break;
        default: return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    QWidget* control = controlAt(widget, pos.toPoint());
    const auto it = controls_.find(control);
    if (it != controls_.end() && it->second)
        label_->setText(QString::fromLatin1(SetupHelpText(*it->second, tcpIpSelected_())));
    return false;
}

}  // namespace routelet
