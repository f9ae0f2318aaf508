// sroks_writer: writes "Data/Sroks.dat" of a program folder from the UTF-8 text source (the
// file's own record lines, "//" comment lines), through the deadlines' writer, and reads it
// back to check that every line of the source became an entry.
#include "common/text.h"
#include "reference/deadlines.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace formia;

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "sroks_writer: %s\n", qPrintable(text));
    return 1;
}

int entries(const Deadlines &d)
{
    int n = 0;
    for (int m = 1; m <= 12; ++m)
        n += d.count(m);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: sroks_writer data/deadlines/Sroks.txt build/dist"));
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly))
        return fail(args[1] + QStringLiteral(": cannot be read"));
    const QByteArray text = source.readAll();
    const int lines = static_cast<int>(splitRecordLines(QString::fromUtf8(text)).size());
    Deadlines deadlines;
    if (!deadlines.load(args[2]))
        return fail(deadlines.fileName() + QStringLiteral(": cannot be read"));
    // The source is UTF-8: the reader takes it as such after the mark.
    deadlines.parse(QByteArray("\xEF\xBB\xBF") + text);
    if (entries(deadlines) != lines)
        return fail(args[1] + QStringLiteral(": a line without a month 1-12"));
    QString error;
    if (!deadlines.save(&error))
        return fail(error);
    Deadlines back;
    if (!back.load(args[2]) || entries(back) != lines)
        return fail(deadlines.fileName() + QStringLiteral(": does not read back"));
    for (int m = 1; m <= 12; ++m)
        if (back.month(m) != deadlines.month(m))
            return fail(deadlines.fileName() + QStringLiteral(": month %1 does not read back").arg(m));
    return 0;
}
