// The main window as the simulation sees it: every text the panel shows, the
// menus, and the timers, which the world runs on its clock. Setting the
// selector raises its change event at once, as the real window does; dialogs
// are answered as an operator who closes them would.
#pragma once

#include "SimClock.h"

#include "ground/PanelState.h"
#include "ground/PanelView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace simulation {

struct SimTimer {
    bool on = false;
    std::int64_t intervalMs = 100;
    std::int64_t nextMs = 0;
};

class SimView : public routelet::PanelView {
public:
    explicit SimView(const SimClock& clock) : clock_(clock) {
        timers[routelet::MainTimer::FileCheck] = {true, 100, 100};
        timers[routelet::MainTimer::Decode] = {true, 10, 10};
        timers[routelet::MainTimer::SalvoMsg] = {false, 1000, 0};
    }

    std::string input, preset;
    bool inputDimmed = false;
    int selValue = 0, selMax = 0;
    std::array<std::string, 4> status{"", "Serial Link (NC) ", "Destination Controlled (NC) ", "Server Not Defined "};
    std::string windowCaption = routelet::texts::CaptionNotConnected;
    std::map<routelet::MainMenu, std::string> menuCaptions{{routelet::MainMenu::Connect, "&Connect"},
                                                          {routelet::MainMenu::SalvoMode, "Salvo &Mode"}};
    std::map<routelet::MainMenu, bool> menuEnabled{{routelet::MainMenu::Connect, false},
                                                  {routelet::MainMenu::SalvoMode, false}};
    std::map<routelet::MainTimer, SimTimer> timers;
    routelet::TakeStatus takeStatus = routelet::TakeStatus::None;
    int messageBoxes = 0;
    std::string lastMessage;
    routelet::PanelState* state = nullptr;  // for the login dialog's answer

    std::function<void()> onSelectorChanged;
    // The operator's setup and display-list dialogs; the login succeeds
    // unless onLogin says the operator cancelled it.
    std::function<void()> onSetup, onDisplayListEditor;
    std::function<bool()> onLogin;
    std::function<void(routelet::TakeStatus)> onTakeStatus;
    std::function<void()> onPresetText;  // after the Source or Preset window was drawn
    std::function<void(const std::string&)> onMessage;

    std::string inputText() const override { return input; }
    void setInputText(const std::string& t) override {
        input = t;
        if (onPresetText) onPresetText();
    }
    void setInputColor(int) override {}
    std::string presetText() const override { return preset; }
    void setPresetText(const std::string& t) override {
        preset = t;
        if (onPresetText) onPresetText();
    }
    void setPresetColor(int) override {}
    void setInputDimmed(bool dimmed, const std::string&) override { inputDimmed = dimmed; }

    int selectorValue() const override { return selValue; }
    void setSelectorValue(int v) override {
        if (v < 0) v = 0;
        if (v > selMax) v = selMax;
        if (v == selValue) return;
        selValue = v;
        if (onSelectorChanged) onSelectorChanged();
    }
    int selectorMax() const override { return selMax; }
    void setSelectorMax(int m) override {
        selMax = m < 0 ? 0 : m;
        if (selValue > selMax) selValue = selMax;
    }
    // The operator's clicks on the selector's arrows wrap at the ends.
    void clickUp() { setSelectorValue(selValue >= selMax ? 0 : selValue + 1); }
    void clickDown() { setSelectorValue(selValue <= 0 ? selMax : selValue - 1); }

    std::string statusText(int panel) const override { return panel >= 1 && panel <= 3 ? status[panel] : std::string(); }
    void setStatusText(int panel, const std::string& t) override {
        if (panel >= 1 && panel <= 3) status[static_cast<std::size_t>(panel)] = t;
    }
    void setTakeStatus(routelet::TakeStatus s) override {
        takeStatus = s;
        if (onTakeStatus) onTakeStatus(s);
    }

    std::string caption() const override { return windowCaption; }
    void setCaption(const std::string& t) override { windowCaption = t; }
    void setMenuCaption(routelet::MainMenu m, const std::string& c) override { menuCaptions[m] = c; }
    void setMenuEnabled(routelet::MainMenu m, bool e) override { menuEnabled[m] = e; }

    // A QTimer restarts when its interval changes and when started while stopped.
    void setTimerInterval(routelet::MainTimer t, std::int64_t ms) override {
        SimTimer& timer = timers[t];
        timer.intervalMs = ms < 1 ? 1 : ms;
        timer.nextMs = clock_.ms() + timer.intervalMs;
    }
    void setTimerEnabled(routelet::MainTimer t, bool e) override {
        SimTimer& timer = timers[t];
        if (e && !timer.on) timer.nextMs = clock_.ms() + timer.intervalMs;
        timer.on = e;
    }
    bool timerEnabled(routelet::MainTimer t) const override {
        auto it = timers.find(t);
        return it != timers.end() && it->second.on;
    }
    void setZOrder(std::int32_t) override {}

    routelet::MsgResult messageBox(const std::string& text, const std::string&, routelet::MsgIcon,
                                   routelet::MsgButtons) override {
        ++messageBoxes;
        lastMessage = text;
        if (onMessage) onMessage(text);
        return routelet::MsgResult::Ok;
    }
    // The operator logs in; setup and the display-list editor are the
    // operator's (see Dialogs), the other dialogs are closed at once.
    void showLogin(const std::string&) override {
        const bool ok = onSetup && (!onLogin || onLogin());
        if (state) state->LoginOk = ok ? routelet::True : routelet::False;
    }
    void showSetup(const std::string&) override {
        if (onSetup) onSetup();
    }
    void showPasswordChange() override {}
    void showDisplayListEditor() override {
        if (onDisplayListEditor) onDisplayListEditor();
    }
    void showAbout() override {}
    void showHelp() override {}
    void showServerPasswordPrompt() override {}
    void closeServerPasswordPrompt() override {}
    void closeAllWindows() override {}

    const SimClock& clock() const { return clock_; }

private:
    const SimClock& clock_;
};

}  // namespace simulation
