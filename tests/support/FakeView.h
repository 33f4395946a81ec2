// A recording stand-in for the main window, for tests of the panel's logic.
// It behaves like the real window where the logic depends on it: setting the
// selector to a new value raises the change event at once, and the selector
// wraps at its ends when clicked.
#pragma once

#include "ground/PanelView.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace routelet::test {

struct RecordedMessage {
    std::string text;
    std::string title;
    MsgIcon icon;
};

class FakeView : public PanelView {
public:
    std::string input, preset;
    int inputColor = -1, presetColor = -1;
    int selValue = 0, selMax = 0;
    std::string status[4];
    std::string windowCaption = "TRQ KVR-3 Routelet - Not Connected";
    std::map<MainMenu, std::string> menuCaptions;
    std::map<MainMenu, bool> menuEnabled;
    std::map<MainTimer, std::int64_t> timerIntervals;
    std::map<MainTimer, bool> timersOn;
    std::vector<std::int32_t> zOrders;
    std::vector<RecordedMessage> messages;
    std::deque<MsgResult> messageAnswers;
    std::vector<std::string> events;  // dialogs shown, in order: "login:new", "setup:Initial", ...
    int captionAssignments = 0;
    std::string takeLabel;                 // the take label's text
    std::vector<std::string> takeLabels;   // every text it was given, in order
    bool inputDimmed = false;
    std::string inputDescription;

    std::function<void()> onSelectorChanged;                 // wire to StepSelector
    std::function<void(const std::string&)> onLogin;         // act as the login dialog
    std::function<void(const std::string&)> onSetup;         // act as the setup dialog
    std::function<void(const RecordedMessage&)> onMessage;   // called as each message shows

    // operator clicks on the selector
    void clickUp() { setSelectorValue(selValue >= selMax ? 0 : selValue + 1); }
    void clickDown() { setSelectorValue(selValue <= 0 ? selMax : selValue - 1); }

    std::string inputText() const override { return input; }
    void setInputText(const std::string& t) override { input = t; }
    void setInputColor(int c) override { inputColor = c; }
    std::string presetText() const override { return preset; }
    void setPresetText(const std::string& t) override { preset = t; }
    void setPresetColor(int c) override { presetColor = c; }
    void setInputDimmed(bool dimmed, const std::string& description) override {
        inputDimmed = dimmed;
        inputDescription = description;
    }
    // Records each new text of the label, as the window shows it.
    void setTakeStatus(TakeStatus s) override {
        if (takeLabel == texts::takeStatus(s)) return;
        takeLabel = texts::takeStatus(s);
        takeLabels.push_back(takeLabel);
    }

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

    std::string statusText(int panel) const override { return panel >= 1 && panel <= 3 ? status[panel] : std::string(); }
    void setStatusText(int panel, const std::string& t) override {
        if (panel >= 1 && panel <= 3) status[panel] = t;
    }

    std::string caption() const override { return windowCaption; }
    void setCaption(const std::string& t) override {
        windowCaption = t;
        ++captionAssignments;
    }

    void setMenuCaption(MainMenu m, const std::string& c) override { menuCaptions[m] = c; }
    void setMenuEnabled(MainMenu m, bool e) override { menuEnabled[m] = e; }

    void setTimerInterval(MainTimer t, std::int64_t ms) override { timerIntervals[t] = ms; }
    void setTimerEnabled(MainTimer t, bool e) override { timersOn[t] = e; }
    bool timerEnabled(MainTimer t) const override {
        auto it = timersOn.find(t);
        return it != timersOn.end() && it->second;
    }

    void setZOrder(std::int32_t z) override { zOrders.push_back(z); }

    MsgResult messageBox(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons) override {
        messages.push_back({text, title, icon});
        events.push_back("message:" + title);
        if (onMessage) onMessage(messages.back());
        if (messageAnswers.empty()) return MsgResult::Ok;
        MsgResult r = messageAnswers.front();
        messageAnswers.pop_front();
        return r;
    }

    void showLogin(const std::string& tag) override {
        events.push_back("login:" + tag);
        if (onLogin) onLogin(tag);
    }
    void showSetup(const std::string& tag) override {
        events.push_back("setup:" + tag);
        if (onSetup) onSetup(tag);
    }
    void showPasswordChange() override { events.push_back("password"); }
    void showDisplayListEditor() override { events.push_back("displaylist"); }
    void showAbout() override { events.push_back("about"); }
    void showHelp() override { events.push_back("help"); }
    void showServerPasswordPrompt() override { events.push_back("serverpassword"); }
    void closeServerPasswordPrompt() override { events.push_back("serverpassword:close"); }
    void closeAllWindows() override { events.push_back("closeall"); }
};

}  // namespace routelet::test
