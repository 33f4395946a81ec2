// Naming a dialog's inputs for assistive tools after their visible labels.
#pragma once

#include <QLabel>
#include <QString>

namespace routelet {

// A caption as read aloud: its "&" mnemonic markers dropped ("&&" is one "&").
inline QString withoutMnemonic(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        text += caption[i];
    }
    return text;
}

// Makes `label` the buddy of `input` and names the input after it. Item views
// and combo boxes do not take their name from a buddy label, so the name is
// also set explicitly.
inline void nameAfterLabel(QLabel* label, QWidget* input) {
    label->setBuddy(input);
    input->setAccessibleName(withoutMnemonic(label->text()));
}

}  // namespace routelet
