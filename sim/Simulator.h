// Ties the switcher model to the two server halves: every change, whether it
// comes from a panel or from the console, is applied to the model once,
// written to the data files, reported to the connected panels and printed as
// one line for the person watching.
#pragma once

#include "SwitcherModel.h"

#include <QObject>
#include <QString>

#include <functional>

namespace sim {

class FileServer;
class TcpServer;

class Simulator : public QObject {
    Q_OBJECT
public:
    using Printer = std::function<void(const QString&)>;

    Simulator(SwitcherModel& model, Printer print, QObject* parent = nullptr);

    void attach(FileServer* files);
    void attach(TcpServer* tcp);

    const SwitcherModel& model() const { return model_; }

    // Each returns false (after printing why) when nothing was changed.
    bool route(int source, int destination, const QString& origin);
    // A crosspoint asked for by a panel (message or command file): routed
    // like any other, unless takes from panels are being ignored.
    bool takeFromPanel(int source, int destination, const QString& origin);
    // A server that drops panels' takes without a word, for trying out how a
    // panel tells an unconfirmed Take. Routes from the console still work.
    void setIgnoreTakes(bool ignore);
    bool executeSalvo(int salvo, const QString& origin);
    bool rename(bool source, int number, const QString& name);
    bool setInhibit(int destination, int source, bool inhibited);
    void setLink(bool up);
    void dropConnections();
    // Stops answering (TCP) or writing the data files (File Mode) without
    // closing anything, and starts again.
    void setPaused(bool paused);
    void sendDeviceQuery();
    void print(const QString& line) const { print_(line); }

private:
    QString takeLine(int destination) const;

    SwitcherModel& model_;
    Printer print_;
    FileServer* files_ = nullptr;
    TcpServer* tcp_ = nullptr;
    bool ignoreTakes_ = false;
};

} // namespace sim
