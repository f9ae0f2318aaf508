/*
 * Turns a taxpayer record into one "|"-joined line and back, cutting each fixed-width field to its
 * `FaceWidth` width in both directions. Reading takes the fields in a fixed order. Writing first
 * cleans every text field, then cuts them, trims three of them and joins them in that same order,
 * so the two directions stay in step field for field.
 */
#include "taxpayers/face.h"

#include "common/text.h"

namespace formia {

namespace {

// `left` counts UTF-16 units. With a width of 10 and a surrogate pair at units 9–10, the cut first
// keeps 10 units and then drops the lone high surrogate, leaving 9.
QString cut(const QString &text, int width)
{
    QString out = text.left(width);
    // Never keep half of a character outside the basic plane.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

// A stored field: no "|" or "@" (they would split the record or turn into line breaks
// elsewhere) and no line breaks (they would split the file's lines).
QString clean(const QString &text)
{
    QString out = removeSeparators(text);
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

// Visits every text field, including each element of the three arrays, so that `clean` reaches all
// of them. `current` and `type` are not visited.
template <typename Fn> void forEachText(Face &f, Fn fn)
{
    for (QString *s : {&f.shortName, &f.rnn, &f.iinBin, &f.fullName, &f.certSeries, &f.certNumber, &f.certDate, &f.okpo,
                       &f.vatSeries, &f.vatNumber, &f.vatDate, &f.reprRnn, &f.taxAuthority})
        fn(*s);
    for (QString &s : f.activityCodes)
        fn(s);
    for (QString &s : f.activityShares)
        fn(s);
    for (QString &s : f.persons)
        fn(s);
}

} // namespace

void cutFaceToWidths(Face &f)
{
    f.shortName = cut(f.shortName, FaceWidth::ShortName);
    f.rnn = cut(f.rnn, FaceWidth::Rnn);
    f.iinBin = cut(f.iinBin, FaceWidth::IinBin);
    f.certSeries = cut(f.certSeries, FaceWidth::CertSeries);
    f.certNumber = cut(f.certNumber, FaceWidth::CertNumber);
    f.certDate = cut(f.certDate, FaceWidth::CertDate);
    f.okpo = cut(f.okpo, FaceWidth::Okpo);
    for (QString &s : f.activityCodes)
        s = cut(s, FaceWidth::Activity);
    for (QString &s : f.activityShares)
        s = cut(s, FaceWidth::Activity);
    f.vatSeries = cut(f.vatSeries, FaceWidth::Vat);
    f.vatNumber = cut(f.vatNumber, FaceWidth::Vat);
    f.vatDate = cut(f.vatDate, FaceWidth::Vat);
    f.reprRnn = cut(f.reprRnn, FaceWidth::Rnn);
    f.taxAuthority = cut(f.taxAuthority, FaceWidth::TaxAuthority);
}

Face faceFromLine(const QString &line)
{
    QString rest = line;
    Face f;
    // Only a field that is exactly "+" marks the taxpayer as current.
    f.current = takeField(rest) == QLatin1String("+");
    f.shortName = takeField(rest);
    f.type = fieldInt(takeField(rest), 0);
    f.rnn = takeField(rest);
    f.fullName = takeField(rest);
    f.certSeries = takeField(rest);
    f.certNumber = takeField(rest);
    f.certDate = takeField(rest);
    f.okpo = takeField(rest);
    // The array sizes fix how many fields are taken: three activity codes, three shares and four
    // persons.
    for (QString &s : f.activityCodes)
        s = takeField(rest);
    for (QString &s : f.activityShares)
        s = takeField(rest);
    f.vatSeries = takeField(rest);
    f.vatNumber = takeField(rest);
    f.vatDate = takeField(rest);
    for (QString &s : f.persons)
        s = takeField(rest);
    f.reprRnn = takeField(rest);
    f.taxAuthority = takeField(rest);
    f.iinBin = takeField(rest);
    // Reading cuts as well, so a line holding longer fields loads at the same widths that storing
    // produces.
    cutFaceToWidths(f);
    return f;
}

QString faceToLine(const Face &face)
{
    Face f = face;
    // Cleaning comes before cutting, so removed characters do not use up any of a field's width.
    forEachText(f, [](QString &s) { s = clean(s); });
    cutFaceToWidths(f);
    // Trimming comes after cutting. For example, " ABCDEFGHIJK" is cut to " ABCDEFGHI" and then
    // trimmed to "ABCDEFGHI", which is 9 characters.
    f.shortName = f.shortName.trimmed();
    f.rnn = f.rnn.trimmed();
    f.certSeries = f.certSeries.trimmed();
    QStringList fields;
    // The fields come to 9 single fields, 3 + 3 activity fields, 3 VAT fields, 4 persons and 3
    // closing fields: 25 in all.
    fields.reserve(FaceFieldCount);
    fields << (f.current ? QStringLiteral("+") : QString()) << f.shortName << QString::number(f.type) << f.rnn
           << f.fullName << f.certSeries << f.certNumber << f.certDate << f.okpo;
    for (const QString &s : f.activityCodes)
        fields << s;
    for (const QString &s : f.activityShares)
        fields << s;
    fields << f.vatSeries << f.vatNumber << f.vatDate;
    for (const QString &s : f.persons)
        fields << s;
    // `iinBin` goes last, after `taxAuthority`, following the reading order in `faceFromLine`
    // rather than the order of the struct.
    fields << f.reprRnn << f.taxAuthority << f.iinBin;
    return fields.join(QLatin1Char('|'));
}

QString faceTypeShort(int type)
{
    switch (type) {
    case FacePerson: return QStringLiteral("Физ.");
    case FaceCompany: return QStringLiteral("Юр.");
    case FaceEntrepreneur: return QStringLiteral("ИП");
    // An unknown type gives an empty string.
    default: return {};
    }
}

} // namespace formia
