// One panel of the main window's status bar. Its text is kept whole (the
// panel's logic reads it back); what does not fit is shown elided in the
// middle, so a long server path never pushes the other panels out of sight.
#pragma once

#include <QLabel>

namespace routelet {

class StatusPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace routelet
