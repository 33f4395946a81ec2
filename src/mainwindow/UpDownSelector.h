// The up/down selector cmdInSel: a pair of arrow buttons over a value from 0
// to a maximum the program sets, wrapping at both ends. valueChanged fires for
// every change of the value, the program's own included; the panel fences its
// own changes with SelectorBusy. Printable text typed on it is passed on as
// textTyped for type-to-find. Assistive tools see it as a spin box.
#pragma once

#include <QWidget>

class QKeyEvent;
class QToolButton;

namespace routelet {

// Whether a key press types text for type-to-find: printable characters
// without a command modifier (Ctrl and Alt belong to shortcuts and menus).
bool typesText(const QKeyEvent* event);

class UpDownSelector : public QWidget {
    Q_OBJECT
public:
    explicit UpDownSelector(QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int value);
    int maximum() const { return maximum_; }
    void setMaximum(int maximum);

    void stepUp();    // an operator's click on the up arrow
    void stepDown();  // an operator's click on the down arrow

signals:
    void valueChanged(int value);
    void textTyped(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void announceValue();

    QToolButton* up_;
    QToolButton* down_;
    int value_ = 0;
    int maximum_ = 0;
};

}  // namespace routelet
