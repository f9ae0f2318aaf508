// Formia: the main program.
#include "app/widgets/main_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Formia"));
    formia::TMain_f window;
    window.show();
    return app.exec();
}
