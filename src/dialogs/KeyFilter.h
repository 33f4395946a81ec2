// Drops typed characters a text box does not take. Only typing is filtered:
// editing keys, shortcuts (Ctrl+V included) and text set by the program pass,
// so whatever reaches the box otherwise is checked where the value is used.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace routelet {

class KeyFilter : public QObject {
public:
    // Digits are always taken; extraChars lists the other characters taken.
    // maxLength > 0 drops a character that would make the text longer.
    static void install(QLineEdit* box, const QString& extraChars = {}, int maxLength = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QLineEdit* box, const QString& extraChars, int maxLength);
    bool takes(QChar c) const;

    QString extraChars_;
    int maxLength_;
};

}  // namespace routelet
