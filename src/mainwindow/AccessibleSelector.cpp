/*
 * Exposes the up/down selector to Qt's accessibility framework. A factory, registered once,
 * answers Qt's request for an interface on any UpDownSelector with an AccessibleSelector that
 * wraps it. The wrapper reports the SpinBox role and hands out its value interface when asked. It
 * reads the value and maximum from the selector on every query. Its increase and decrease actions
 * call the selector's stepUp and stepDown.
 */
#include "mainwindow/AccessibleSelector.h"

#include "mainwindow/UpDownSelector.h"

#include <QAccessibleWidget>

namespace routelet {

namespace {

class AccessibleSelector : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSelector(UpDownSelector* selector) : QAccessibleWidget(selector, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(selector()->value());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return selector()->value(); }
    void setCurrentValue(const QVariant& value) override { selector()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return selector()->maximum(); }
    // The bottom is fixed at 0, the first list position; only the top follows the selector's
    // maximum.
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    // Increase and decrease are the arrows' clicks, wrapping at the ends.
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }
    void doAction(const QString& name) override {
        if (name == increaseAction())
            selector()->stepUp();
        else if (name == decreaseAction())
            selector()->stepDown();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    UpDownSelector* selector() const { return static_cast<UpDownSelector*>(widget()); }
};

// Qt calls each installed factory with the object's class name. Returning nullptr for any other
// class leaves that object to the other factories, and the widget check makes the downcast below
// sound.
QAccessibleInterface* selectorInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(UpDownSelector::staticMetaObject.className()) && object && object->isWidgetType())
        return new AccessibleSelector(static_cast<UpDownSelector*>(object));
    return nullptr;
}

}  // namespace

void installSelectorAccessibility() {
    // A function-local static is initialised only once, so the factory is installed on the first
    // call and later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(selectorInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace routelet
