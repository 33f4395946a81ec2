// Conversions between the panel's single-byte (Latin-1) texts, and its paths,
// and Qt's strings, and a validator that keeps text boxes within Latin-1 so that what
// the operator types is exactly what is compared and stored.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QValidator>

#include <string>

namespace routelet {

inline QString toQt(const std::string& latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Only call on text that passed Latin1Validator; other characters would be lost.
inline std::string fromQt(const QString& text) { return text.toLatin1().toStdString(); }

// Paths are bytes in the file system's encoding, not Latin-1 text: they are
// shown with the file system's decoding and stored back with its encoding.
inline QString pathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string pathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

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
