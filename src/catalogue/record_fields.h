#pragma once
// Splitting one record line into its "|"-fields without copying (internal to the catalogue).
#include <QString>
#include <QStringView>

#include <cstdint>

namespace formia {

class RecordFields {
public:
    explicit RecordFields(QStringView line) : rest_(line) {}
    // The next field; empty once the line is used up.
    QStringView next()
    {
        if (done_)
            return {};
        const qsizetype p = rest_.indexOf(u'|');
        if (p < 0) {
            const QStringView f = rest_;
            rest_ = {};
            done_ = true;
            return f;
        }
        const QStringView f = rest_.left(p);
        rest_ = rest_.mid(p + 1);
        return f;
    }
    // Everything not taken yet (with its "|" characters).
    QStringView rest() const { return done_ ? QStringView() : rest_; }

    int nextInt(int defaultValue = 0)
    {
        bool ok = false;
        const int v = next().trimmed().toInt(&ok);
        return ok ? v : defaultValue;
    }
    // Numbers beyond the field's range are held at its limit, so that an oversized form or
    // appendix number stays oversized and is refused.
    std::int16_t nextInt16(int defaultValue = 0)
    {
        return static_cast<std::int16_t>(clamp(nextInt(defaultValue), -32768, 32767));
    }
    std::uint16_t nextUInt16(int defaultValue = 0)
    {
        return static_cast<std::uint16_t>(clamp(nextInt(defaultValue), 0, 65535));
    }
    std::uint8_t nextUInt8(int defaultValue = 0)
    {
        return static_cast<std::uint8_t>(clamp(nextInt(defaultValue), 0, 255));
    }
    QString nextText() { return next().toString(); }
    bool nextPlus() { return next() == u"+"; }

private:
    static int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

    QStringView rest_;
    bool done_ = false;
};

inline QString plus(bool on)
{
    return on ? QStringLiteral("+") : QString();
}

} // namespace formia
