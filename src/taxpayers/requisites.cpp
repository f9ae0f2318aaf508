/*
 * Turns a taxpayer record into the text of one requisite cell, chosen by the numeric tag of its
 * field code. It also gives the word and status bar helpers used with it.
 */
#include "taxpayers/requisites.h"

#include "common/clock.h"
#include "common/numbers.h"
#include "taxpayers/face.h"

namespace formia {

QString nthWord(const QString &text, int k)
{
    if (k < 1)
        return {};
    // SkipEmptyParts turns a run of blanks into one separator: nthWord("A  B C", 2) is "B".
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return k <= words.size() ? words[k - 1].trimmed() : QString();
}

QString requisiteValue(const Face &f, FieldTag requisite, int st, int length)
{
    const bool person = f.type == FacePerson;
    const bool company = f.type == FaceCompany;
    const bool entrepreneur = f.type == FaceEntrepreneur;
    const bool business = company || entrepreneur;
    // Gives the value only when the taxpayer's type matches; otherwise the cell stays empty.
    auto when = [](bool applies, const QString &value) { return applies ? value : QString(); };

    // The requisite codes are a table of their own: each number names one item of the record.
    const int tag = tagNumber(requisite);
    switch (tag) {
    case 801: return f.rnn;
    // st picks one word of the name (st = 2 gives the second word); 0 or less gives the whole
    // name.
    case 802: return when(person, st > 0 ? nthWord(f.fullName, st) : f.fullName);
    case 803: return when(person, f.certNumber);
    case 804: return f.certDate;
    case 805: return when(entrepreneur, f.fullName);
    case 806: return when(entrepreneur, f.certSeries);
    case 807: return when(entrepreneur, f.certNumber);
    case 809: return when(company, f.fullName);
    case 810: return when(company, f.certNumber);
    // "Ст?" > 0: the piece of the name from that character on, for names spread over cells.
    case 811: return f.fullName.mid(qMax(st, 0), qMax(length, 0));
    case 812: return when(company, f.okpo);
    case 813:
    case 814:
    // Tags 813-815 index activityCodes 0-2, and 816-818 below index activityShares in the same
    // way.
    case 815: return when(business, f.activityCodes[tag - 813]);
    case 816:
    case 817:
    case 818: return when(business, f.activityShares[tag - 816]);
    case 819: return when(business, f.vatSeries);
    case 820: return when(business, f.vatNumber);
    case 821: return when(business, f.vatDate);
    case 822:
    case 823:
    case 824:
    // Tags 822-825 go to persons[0..3] for every taxpayer type.
    case 825: return f.persons[tag - 822];
    case 826: return f.reprRnn;
    case 833: return f.iinBin;
    case 840: return formatDate(currentDate());
    case 850: return f.taxAuthority;
    // Tags without a case, such as 808, give an empty cell.
    default: return {};
    }
}

QString faceStatusText(const Face &face)
{
    // The five blanks leave room for 10 characters of the short name, so a 12-character name shows
    // only its first 10.
    return (QStringLiteral("     ") + face.shortName).left(15);
}

} // namespace formia
