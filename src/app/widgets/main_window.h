#pragma once
#include <QMainWindow>

namespace formia {

class TMain_f : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain_f(QWidget *parent = nullptr);
};

} // namespace formia
