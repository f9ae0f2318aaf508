/*
 * Shows a frameless start-up window with white text on black: the program title, a subtitle, an
 * optional ".NET" mark and the build label, centred on the primary screen.
 */
#include "app/widgets/splash.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace formia {

QString Splash::buildLabel(const QDate &d)
{
    // Day and month come out zero-padded and the year as two digits.
    return QStringLiteral("v.1.25 (") + d.toString(QStringLiteral("dd.MM.yy")) + u')';
}

Splash::Splash(const QDate &programDate, bool localFolder, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TSplash_f"));
    setWindowTitle(QStringLiteral("Formia"));
    // Without auto fill the black window colour set in the palette would not be painted behind the
    // labels.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Formia"), this);
    QFont f = title->font();
    f.setPixelSize(48);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 1);
    auto *subtitle = new QLabel(QStringLiteral("Автоматизированная система формирования налоговой отчётности"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);
    auto *row = new QHBoxLayout;
    auto *net = new QLabel(QStringLiteral(".NET"), this);
    // The mark is shown only when localFolder is true.
    net->setVisible(localFolder);
    row->addWidget(net);
    row->addStretch(1);
    row->addWidget(new QLabel(buildLabel(programDate), this));
    layout->addLayout(row);
    // The size is fixed before centring because the move takes rect(), which must already be the
    // final 480 by 260.
    resize(480, 260);
    if (QScreen *s = QApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

} // namespace formia
