/*
 * Finds, reads and stamps the XML templates that the export fills. xmlTemplatePath builds a base
 * name from the catalogue's form folder and formName, then tries file suffixes in an order that
 * depends on the dialect. readXmlTemplate decodes the file, forces its declared encoding to UTF-8,
 * strips a leading include comment through parseIncludeLine and rejects text that
 * xmlWellFormedError finds malformed. stampDocumentId writes a guid, such as one from
 * newDocumentGuid, into the id attribute of the document element.
 */
#include "project/xml_template.h"

#include "catalogue/catalogue.h"
#include "common/cp1251.h"
#include "common/paths.h"
#include "project/check_form_ref.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>
#include <QXmlStreamReader>

namespace formia {

namespace {

QString formName(const FormRef &item)
{
    // Declarations above 1000 lose the 1000, so declaration 1200 with appendix 1 gives "200.01".
    // An additional form then appends the part of its lineList before the first "/", so "001/x"
    // gives "200.01.001".
    const int n = item.declaration > 1000 ? item.declaration - 1000 : item.declaration;
    QString name = QStringLiteral("%1.%2").arg(n, 3, 10, QLatin1Char('0')).arg(item.appendix, 2, 10, QLatin1Char('0'));
    if (item.isAdditional())
        name += u'.' + item.lineList.section(u'/', 0, 0);
    return name;
}

bool exists(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

QString xmlTemplatePath(const Catalogue &catalogue, const FormRef &item, XmlDialect dialect, int period)
{
    const QString base = catalogue.fullPath(catalogue.formFolder(item.declaration, item.version) + formName(item));
    // Gives the resolved path only when it is a regular file, and empty text otherwise.
    auto tryPath = [](const QString &p) { return exists(resolvePath(p)) ? resolvePath(p) : QString(); };
    switch (dialect) {
    case XmlDialect::Efno: return tryPath(base + QStringLiteral(".xml"));
    case XmlDialect::Kabinet:
        // The cabinet's own template first: the plain name is the EFNO template of the same form.
        if (QString p = tryPath(base + QStringLiteral(".kabinet.xml")); !p.isEmpty())
            return p;
        // The plain .xml is accepted for the cabinet only when its text contains an opening form
        // tag with a name attribute.
        if (QString p = tryPath(base + QStringLiteral(".xml")); !p.isEmpty()) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("<form name=\""))
                return p;
        }
        return {};
    case XmlDialect::Sono:
        // If either half-year variant exists, the form needs period 1 or 2 and gets only that
        // variant. A variant missing for the given period yields empty text instead of falling
        // back to .sono.xml or .xml.
        if (!tryPath(base + QStringLiteral(".1.sono.xml")).isEmpty() ||
            !tryPath(base + QStringLiteral(".2.sono.xml")).isEmpty()) {
            if (period != 1 && period != 2)
                return {};
            return tryPath(base + QStringLiteral(".%1.sono.xml").arg(period));
        }
        if (QString p = tryPath(base + QStringLiteral(".sono.xml")); !p.isEmpty())
            return p;
        return tryPath(base + QStringLiteral(".xml"));
    }
    return {};
}

QList<int> parseIncludeLine(const QString &line)
{
    QList<int> out;
    if (!line.trimmed().startsWith(QStringLiteral("<!--")))
        return out;
    const qsizetype p = line.indexOf(QStringLiteral("include=\""));
    if (p < 0)
        return out;
    // 9 is the length of include=". Without a closing quote, the rest of the line is taken. Words
    // are split on runs of spaces or "|", and non-numbers and values of 0 or less are dropped, so
    // "300|910 x 0" gives 300 and 910.
    const qsizetype start = p + 9;
    const qsizetype end = line.indexOf(u'"', start);
    const QString list = line.mid(start, end < 0 ? -1 : end - start);
    for (const QString &word : list.split(QRegularExpression(QStringLiteral("[ |]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = word.toInt(&ok);
        if (ok && n > 0)
            out << n;
    }
    return out;
}

bool readXmlTemplate(const QString &path, XmlTemplate *result, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("файл не найден или не читается");
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file be decoded again as CP1251.
    if (utf8.hasError())
        text = fromCp1251(bytes);
    // The output is always UTF-8, whatever the template declared.
    static const QRegularExpression declared(QStringLiteral("(<\\?xml[^>]*encoding=\")([^\"]*)(\")"));
    // Only the value inside the declaration's encoding attribute changes; the captured prefix and
    // closing quote are put back.
    text.replace(declared, QStringLiteral("\\1UTF-8\\3"));

    result->path = path;
    result->include.clear();
    const qsizetype eol = text.indexOf(u'\n');
    // The first line keeps its newline, so removing it also drops the line end.
    const QString first = eol < 0 ? text : text.left(eol + 1);
    // A first line is removed only when it is a comment carrying include="; any other first line
    // stays in the text.
    if (first.trimmed().startsWith(QStringLiteral("<!--")) && first.contains(QStringLiteral("include=\""))) {
        result->include = parseIncludeLine(first);
        text.remove(0, first.size());
    }
    // The text is stored even when the well-formedness check below fails.
    result->text = text;
    const QString bad = xmlWellFormedError(text);
    if (!bad.isEmpty()) {
        *error = bad;
        return false;
    }
    return true;
}

QString stampDocumentId(const QString &text, const QString &guid)
{
    const qsizetype doc = text.indexOf(QStringLiteral("<document type"));
    if (doc < 0)
        return text;
    const qsizetype close = text.indexOf(u'>', doc);
    const qsizetype id = text.indexOf(QStringLiteral(" id=\""), doc);
    if (id < 0 || (close >= 0 && id > close))
        return text;
    const qsizetype start = id + 5;
    const qsizetype end = text.indexOf(u'"', start);
    // Ids of 9 characters or fewer stay as they are. At most 38 characters are overwritten, so a
    // 40-character id keeps its last 2 and a 20-character id is wholly replaced.
    if (end < 0 || end - start <= 9)
        return text;
    QString out = text;
    out.replace(start, std::min<qsizetype>(38, end - start), guid);
    return out;
}

QString newDocumentGuid()
{
    // With braces the uuid text is 38 characters; upper case makes its hex letters capitals.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString xmlWellFormedError(const QString &text)
{
    QXmlStreamReader reader(text);
    // The parser reads to the end, so the line reported is where it stopped at the first error.
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return {};
    return QStringLiteral("%1 (строка %2)").arg(reader.errorString()).arg(reader.lineNumber());
}

} // namespace formia
