#pragma once
// The start-up splash: borderless, black, centred, with the build label.
#include <QDate>
#include <QWidget>

namespace formia {

class Splash : public QWidget {
    Q_OBJECT
public:
    Splash(const QDate &programDate, bool localFolder, QWidget *parent = nullptr);
    static QString buildLabel(const QDate &programDate); // "v.1.25 (dd.mm.yy)"
};

} // namespace formia
