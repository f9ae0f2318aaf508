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
    std::int16_t nextInt16(int defaultValue = 0) { return static_cast<std::int16_t>(nextInt(defaultValue)); }
    QString nextText() { return next().toString(); }
    bool nextPlus() { return next() == u"+"; }

private:
    QStringView rest_;
    bool done_ = false;
};

inline QString Plus(bool on)
{
    return on ? QStringLiteral("+") : QString();
}

} // namespace formia
