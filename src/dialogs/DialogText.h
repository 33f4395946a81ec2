// Conversions between the panel's single-byte (Latin-1) texts and Qt's
// strings, and a validator that keeps text boxes within Latin-1 so that what
// the operator types is exactly what is compared and stored.
#pragma once

#include <QString>
#include <QValidator>

#include <string>

namespace routelet {

inline QString toQt(const std::string& latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Only call on text that passed Latin1Validator; other characters would be lost.
inline std::string fromQt(const QString& text) { return text.toLatin1().toStdString(); }

class Latin1Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (const QChar c : input)
            if (c.unicode() > 0xFF) return Invalid;
        return Acceptable;
    }
};

}  // namespace routelet
