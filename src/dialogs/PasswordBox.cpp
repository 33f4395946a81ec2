/*
 * Masks a line edit's echo with "*" and, unless it already has a validator, adds the Latin-1 one.
 */
#include "dialogs/PasswordBox.h"

#include "dialogs/DialogText.h"

#include <QLineEdit>

namespace routelet {

void MakePasswordBox(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet("lineedit-password-character: 42");  // "*"
    if (!box->validator()) box->setValidator(new Latin1Validator(box));
}

}  // namespace routelet
