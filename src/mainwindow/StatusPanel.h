// One panel of the main window's status bar. Its text is kept whole (the
// panel's logic reads it back); what does not fit is shown elided in the
// middle, so a long server path never pushes the other panels out of sight.
// A note in parentheses at the end ("(backup)") stays whole: it is elided
// only when nothing else of the text is left to elide.
#pragma once

#include <QLabel>

namespace routelet {

class StatusPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

    // What the panel shows in a width of that many pixels.
    QString shownText(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace routelet
