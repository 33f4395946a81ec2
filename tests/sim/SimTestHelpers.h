// Small helpers shared by the simulator's tests.
#pragma once

#include "SwitcherModel.h"
#include "Wire.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace simtest {

// "FC 0A 08" -> bytes
inline sim::wire::Bytes hex(const QString& text)
{
    sim::wire::Bytes out;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(static_cast<std::uint8_t>(word.toUInt(nullptr, 16)));
    return out;
}

inline QString toHex(const sim::wire::Bytes& bytes)
{
    QStringList words;
    for (std::uint8_t b : bytes)
        words << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return words.join(QLatin1Char(' '));
}

inline sim::wire::Bytes fromQt(const QByteArray& data)
{
    return sim::wire::Bytes(data.begin(), data.end());
}

// Three sources (CAM 1..3), two destinations (PGM, PVW), type 1301, two
// small salvos: the fixture most layout tests are checked against.
inline sim::SwitcherModel smallSwitcher(int type = sim::SwitcherModel::TypeWithOff)
{
    sim::SwitcherModel model(3, 2, type);
    model.setSalvos({{"S1      ", 0, {{1, 0}}}, {"KEYED   ", 5, {}}});
    return model;
}

} // namespace simtest
