#include "mainwindow/TakeButton.h"

#include "mainwindow/UpDownSelector.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace routelet {

TakeButton::TakeButton(QWidget* typingHome, QWidget* parent) : QPushButton(parent), typingHome_(typingHome) {
    setFocusPolicy(Qt::TabFocus);  // a click does not take the focus from the selector
    setAutoDefault(false);
}

void TakeButton::mousePressEvent(QMouseEvent* event) {
    typingHome_->setFocus(Qt::MouseFocusReason);
    QPushButton::mousePressEvent(event);
}

void TakeButton::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (!event->isAutoRepeat()) animateClick();
        return;
    }
    // Space presses the button (QPushButton's own handling); any other text
    // starts a name, which belongs to the selector with the rest of it.
    if (event->key() != Qt::Key_Space && typesText(event)) {
        typingHome_->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(typingHome_, event);
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace routelet
