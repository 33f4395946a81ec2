/*
 * Filters the keys pressed in a line edit. A key that types text is dropped unless every character
 * it types is a digit or is listed in extraChars. With a length cap, it is also dropped when the
 * text would grow too long. Editing keys and shortcuts are never looked at here, so they always
 * reach the box.
 */
#include "dialogs/KeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace routelet {

namespace {

// A key that types text, as opposed to an editing key or a shortcut.
bool typesText(const QKeyEvent* key) {
    const QString text = key->text();
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control) return false;  // Backspace, Tab, Enter, Escape ...
    const Qt::KeyboardModifiers mods = key->modifiers();
    // Ctrl or Meta without Alt counts as a shortcut and passes unfiltered; with Alt also held, the
    // key is treated as typing.
    const bool shortcut = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    return !shortcut;
}

}  // namespace

void KeyFilter::install(QLineEdit* box, const QString& extraChars, int maxLength) {
    // The filter's parent is the box, so it is deleted with the box and needs no owner of its own.
    box->installEventFilter(new KeyFilter(box, extraChars, maxLength));
}

KeyFilter::KeyFilter(QLineEdit* box, const QString& extraChars, int maxLength)
    : QObject(box), extraChars_(extraChars), maxLength_(maxLength) {}

bool KeyFilter::takes(QChar c) const { return (c >= u'0' && c <= u'9') || extraChars_.contains(c); }

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!typesText(key)) return false;
    for (QChar c : key->text())
        if (!takes(c)) return true;
    if (maxLength_ > 0) {
        const auto* box = qobject_cast<const QLineEdit*>(watched);
        // Selected text is replaced by what is typed, so it does not count against the cap: with
        // maxLength 15, a text of 15 with 3 selected and 1 typed gives 15 - 3 + 1 = 13, which is
        // taken.
        if (box && box->text().size() - box->selectedText().size() + key->text().size() > maxLength_) return true;
    }
    return false;
}

}  // namespace routelet
