#pragma once
// The start-up splash: borderless, black, centred, with the build label.
#include <QDate>
#include <QWidget>

namespace formia {

class TSplash_f : public QWidget {
    Q_OBJECT
public:
    TSplash_f(const QDate &programDate, bool localFolder, QWidget *parent = nullptr);
    static QString BuildLabel(const QDate &programDate); // "v.1.25 (dd.mm.yy)"
};

} // namespace formia
