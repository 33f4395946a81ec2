// The Take button cmdTake. Typing must never route a source: a mouse click
// leaves the keyboard focus where typing belongs (the selector), and text
// typed while the button has the focus goes there too, so the blank in
// "CAM 3" is a character of the name and not a press. Only a button reached
// with Tab is pressed from the keyboard, by Space or Enter.
#pragma once

#include <QPushButton>

namespace routelet {

class TakeButton : public QPushButton {
    Q_OBJECT
public:
    // `typingHome` gets the focus on a mouse click and receives the text
    // typed on the button.
    TakeButton(QWidget* typingHome, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* typingHome_;
};

}  // namespace routelet
