/*
 * Builds the "about" dialog: a title, the build label taken from the splash, support contacts read
 * from Data/Contact.dat, and facts about the machine. The static helpers read /proc/meminfo and
 * /proc/cpuinfo afresh on each call. They fall back to fixed text when a file cannot be opened or
 * a value is unusable. The constructor calls each helper once, so the dialog shows the state at
 * the moment it was built.
 */
#include "app/widgets/about_box.h"

#include "app/widgets/splash.h"
#include "catalogue/codec.h"
#include "common/cp1251.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <cmath>

namespace formia {

QString AboutBox::memoryText()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("N/A");
    // Only the first "MemTotal:" line that yields a positive number counts.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("MemTotal:")) {
            // Nine characters skip "MemTotal:". Trimming drops the padding, so the first
            // space-separated token is the number. A token that does not parse gives 0, which the
            // next line rejects. For example, "MemTotal:  16384000 kB" gives 16384000 kB, 16000 MB
            // after rounding, and so "15999 MB".
            const qint64 kb = line.mid(9).trimmed().split(' ').value(0).toLongLong();
            if (kb > 0)
                return QString::number(std::lround(double(kb) / 1024.0) - 1) + QStringLiteral(" MB");
        }
    return QStringLiteral("N/A");
}

namespace {

// The value of a "Name:   value" line of a /proc file; empty when there is none.
QByteArray procValue(const QString &file, const QByteArray &name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // With several processors in /proc/cpuinfo, the first matching line wins.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name)) {
            const qsizetype colon = line.indexOf(':');
            // The prefix match alone would also accept a longer name. The text before the colon,
            // trimmed, must equal the name exactly. So "cpu MHz\t\t: 2400.000" gives "2400.000".
            if (colon > 0 && line.left(colon).trimmed() == name)
                return line.mid(colon + 1).trimmed();
        }
    return {};
}

} // namespace

QString AboutBox::memoryLoadText()
{
    // The value still carries its unit, as in "16384000 kB", so only its first token is read. Both
    // figures are in the same unit, which makes the ratio unit-free.
    const qint64 total = procValue(QStringLiteral("/proc/meminfo"), "MemTotal").split(' ').value(0).toLongLong();
    const qint64 available =
        procValue(QStringLiteral("/proc/meminfo"), "MemAvailable").split(' ').value(0).toLongLong();
    if (total <= 0 || available <= 0 || available > total)
        return QStringLiteral("N/A");
    // With 16000000 in total and 4000000 available, the load is 75 and the text is "75%". A load
    // that rounds to 0 is shown as "N/A".
    const long load = std::lround(100.0 * double(total - available) / double(total));
    return load > 0 ? QString::number(load) + QLatin1Char('%') : QStringLiteral("N/A");
}

QString AboutBox::processorText()
{
    const QByteArray name = procValue(QStringLiteral("/proc/cpuinfo"), "model name");
    bool ok = false;
    const double mhz = procValue(QStringLiteral("/proc/cpuinfo"), "cpu MHz").toDouble(&ok);
    if (name.isEmpty() || !ok || mhz <= 0)
        return QStringLiteral("Unknown processor");
    // The "%f" format always gives six decimals, e.g. "2400.000000 MHz".
    return QString::fromUtf8(name) + QStringLiteral(" at ") + QString::asprintf("%f MHz", mhz);
}

AboutBox::AboutBox(const QString &programFolder, const QDate &programDate, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAbout_f"));
    setWindowTitle(QStringLiteral("О программе Formia"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Автоматизированная\nсистема формирования\nналоговой отчётности"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(16);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(new QLabel(Splash::buildLabel(programDate), this));

    // Contacts: "Data/Contact.dat", Name=Value lines.
    QString phone, mail1, mail2;
    // The codec options for the contact file give the prefix length that loadAndDecode uses; the
    // bytes it returns are then read as CP1251.
    const CodecOptions options = codecOptionsFor(CodecFileKind::Contact, 0);
    const QString text =
        fromCp1251(loadAndDecode(programFolder + QStringLiteral("Data/Contact.dat"), true, options.prefixLength));
    {
        // A line without '=' gives eq == -1, so both the key and the value become the whole
        // trimmed line. A key met twice keeps its later value, and an unknown key is ignored.
        for (const QString &line : text.split(u'\n')) {
            const qsizetype eq = line.indexOf(u'=');
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1).trimmed();
            if (key == u"Phone")
                phone = value;
            else if (key == u"Mail1")
                mail1 = value;
            else if (key == u"Mail2")
                mail2 = value;
        }
    }
    auto *support = new QFormLayout;
    layout->addWidget(new QLabel(QStringLiteral("Техническая поддержка:"), this));
    // A contact that was not found stays empty and gets no row.
    if (!phone.isEmpty())
        support->addRow(QStringLiteral("Тел.:"), new QLabel(phone, this));
    for (const QString &mail : {mail1, mail2})
        if (!mail.isEmpty()) {
            // The address is HTML-escaped before it goes into the link's target and text.
            auto *l = new QLabel(
                QStringLiteral("<a href=\"mailto:%1?subject=АС%20\"Formia\"\">%1</a>").arg(mail.toHtmlEscaped()), this);
            l->setOpenExternalLinks(true);
            support->addRow(QStringLiteral("E-mail:"), l);
        }
    // The maker's web site is always there: the heading never stands over nothing.
    {
        const QString site = QStringLiteral("https://formia.kz/");
        auto *web = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(site), this);
        web->setObjectName(QStringLiteral("l_Web"));
        web->setOpenExternalLinks(true);
        support->addRow(QStringLiteral("Web:"), web);
    }
    layout->addLayout(support);
    auto *system = new QFormLayout;
    system->addRow(QStringLiteral("Физическая память:"), new QLabel(memoryText(), this));
    system->addRow(QStringLiteral("Используется:"), new QLabel(memoryLoadText(), this));
    auto *processor = new QLabel(processorText(), this);
    processor->setObjectName(QStringLiteral("l_Processor"));
    // The processor line takes a whole row with no label in front of it.
    system->addRow(processor);
    system->addRow(QStringLiteral("Система:"), new QLabel(QSysInfo::prettyProductName(), this));
    layout->addLayout(system);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace formia
