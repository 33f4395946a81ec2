/*
 * Implements the wrapping selector. The arrow buttons and arrow keys call stepUp or stepDown,
 * which work out the wrapped value and hand it to setValue. setValue clamps it and, only on a real
 * change, tells assistive tools and emits valueChanged. setMaximum clamps quietly, with no signal.
 * Other printable keys come out as textTyped, and a highlight frame is drawn while the widget has
 * the focus.
 */
#include "mainwindow/UpDownSelector.h"

#include "mainwindow/AccessibleSelector.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace routelet {

// Keys without text, such as the arrows or function keys, give an empty string and are refused.
// Shift is not a command modifier, so capitals pass.
bool typesText(const QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = event->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

UpDownSelector::UpDownSelector(QWidget* parent) : QWidget(parent) {
    installSelectorAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    up_ = new QToolButton(this);
    up_->setObjectName("cmdInSelUp");
    up_->setArrowType(Qt::UpArrow);
    up_->setAutoRepeat(true);
    // The arrows never take the focus, so after a click the keyboard stays with the selector
    // itself.
    up_->setFocusPolicy(Qt::NoFocus);
    up_->setAccessibleName("Next source");
    down_ = new QToolButton(this);
    down_->setObjectName("cmdInSelDown");
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    down_->setFocusPolicy(Qt::NoFocus);
    down_->setAccessibleName("Previous source");
    for (QToolButton* b : {up_, down_}) b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(up_);
    layout->addWidget(down_);

    connect(up_, &QToolButton::clicked, this, &UpDownSelector::stepUp);
    connect(down_, &QToolButton::clicked, this, &UpDownSelector::stepDown);
}

void UpDownSelector::setValue(int value) {
    if (value < 0) value = 0;
    if (value > maximum_) value = maximum_;
    // An unchanged value returns before announcing. For example, with maximum 5, setValue(9) while
    // at 5 fires neither the accessibility event nor valueChanged.
    if (value == value_) return;
    value_ = value;
    announceValue();
    emit valueChanged(value_);
}

void UpDownSelector::setMaximum(int maximum) {
    maximum_ = maximum < 0 ? 0 : maximum;
    // No valueChanged is emitted. For example, lowering the maximum from 10 to 4 at value 7 leaves
    // 4 without telling the panel.
    if (value_ > maximum_) {
        value_ = maximum_;  // a quiet clamp: no operator step took place
        announceValue();
    }
}

void UpDownSelector::announceValue() {
    QAccessibleValueChangeEvent event(this, value_);
    QAccessible::updateAccessibility(&event);
}

// Wraps at the top: with maximum 3, value 3 goes to 0.
void UpDownSelector::stepUp() { setValue(value_ >= maximum_ ? 0 : value_ + 1); }

// With value 0 and maximum 3, the value goes to 3.
void UpDownSelector::stepDown() { setValue(value_ <= 0 ? maximum_ : value_ - 1); }

void UpDownSelector::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Right:
            stepUp();
            return;
        case Qt::Key_Down:
        case Qt::Key_Left:
            stepDown();
            return;
        default:
            if (typesText(event))
                emit textTyped(event->text());
            else
                QWidget::keyPressEvent(event);
    }
}

// The selector is operated from the keyboard, so show clearly when it has
// the focus.
void UpDownSelector::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void UpDownSelector::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void UpDownSelector::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace routelet
