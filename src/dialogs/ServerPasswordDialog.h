// frmSwitcherPassword: the prompt for the server module's password, shown when
// the server asks for one and no password is configured. What the operator
// types is sent once and never stored, shown or logged.
//
// Wiring in the main window (PanelView):
//     ServerPasswordPrompt prompt_{this};              // member, parent = main window
//     void showServerPasswordPrompt() override { prompt_.show(panel_); }
//     void closeServerPasswordPrompt() override { prompt_.close(); }
// show() returns when the prompt has closed; the caller handles the z-order
// around it.
#pragma once

#include "ground/Panel.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace routelet {

class ServerPasswordDialog : public QDialog {
    Q_OBJECT
public:
    ServerPasswordDialog(Panel& panel, QWidget* parent = nullptr);

    // Ends the prompt without sending anything (the connection went away).
    void unload();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void okPressed();
    void cancelPressed();

    Panel& panel_;
    QLabel* lblIP_;
    QLineEdit* txtPassword_;
};

// Creates the prompt at each showing and destroys it when it closes; at most
// one is open at a time.
class ServerPasswordPrompt {
public:
    explicit ServerPasswordPrompt(QWidget* parent = nullptr) : parent_(parent) {}

    // Shows the prompt modally and returns when it has closed. Does nothing
    // while a prompt is already open.
    void show(Panel& panel);
    // Closes an open prompt without sending anything.
    void close();
    bool isOpen() const { return !dialog_.isNull(); }

private:
    QWidget* parent_;
    QPointer<ServerPasswordDialog> dialog_;
};

}  // namespace routelet
