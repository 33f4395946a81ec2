// Shows a control's help text in a label while the mouse is over the control.
// The text stays until the mouse is over another control that has one;
// controls without a help text leave it unchanged.
#pragma once

#include "dialogs/SetupHelpTexts.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QWidget;

namespace routelet {

class HoverHelp : public QObject {
public:
    // tcpIpSelected tells which variant of the mode-dependent texts to show.
    HoverHelp(QLabel* label, std::function<bool()> tcpIpSelected, QObject* parent = nullptr);

    // Every control of the window is registered, those without a help text
    // too: the mouse over one of them belongs to it and not to the frame
    // around it.
    void addControl(QWidget* control, std::optional<SetupHelpTopic> topic = std::nullopt);
    // Starts following the mouse, once every control has been added.
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* controlAt(QWidget* watched, QPoint localPos) const;
    void watch(QWidget* widget);

    QLabel* label_;
    std::function<bool()> tcpIpSelected_;
    std::map<QWidget*, std::optional<SetupHelpTopic>> controls_;
};

}  // namespace routelet
