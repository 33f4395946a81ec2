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

// The switcher's names are single bytes in the Windows code page: bytes
// 0x80 to 0x9F are its printable characters (the euro sign, curly quotes,
// dashes), not the invisible controls Latin-1 has there. The five bytes the
// code page leaves undefined keep their Latin-1 reading, so every byte comes
// back unchanged from fromQt.
namespace codepage {
inline constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
inline char16_t toUnicode(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char16_t{byte}; }
// The byte for a character, or '?' for one the code page does not have.
inline char fromUnicode(char16_t c) {
    for (int i = 0; i < 32; ++i)
        if (High[i] == c) return static_cast<char>(0x80 + i);
    return c <= 0xFF ? static_cast<char>(c) : '?';
}
}  // namespace codepage

inline QString toQt(const std::string& text) {
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < text.size(); ++i)
        out[static_cast<qsizetype>(i)] = QChar(codepage::toUnicode(static_cast<unsigned char>(text[i])));
    return out;
}

// Only call on text that passed Latin1Validator, or that toQt gave; other
// characters would be lost.
inline std::string fromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) out.push_back(codepage::fromUnicode(c.unicode()));
    return out;
}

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
