#include "app/widgets/main_window.h"

#include <QMdiArea>

namespace formia {

TMain_f::TMain_f(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Formia - Система заполнения и печати форм налоговой отчётности"));
    setCentralWidget(new QMdiArea(this));
    resize(1024, 700);
}

} // namespace formia
