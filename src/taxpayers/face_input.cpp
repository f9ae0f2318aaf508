/*
 * Holds the free functions behind the requisites dialog: key filtering, date normalising, the OK
 * check and the merge of dialog fields into the stored record. They share no state.
 */
#include "taxpayers/face_input.h"

#include "common/clock.h"
#include "common/numbers.h"
#include "taxpayers/faces.h"

namespace formia {

QChar filterFaceChar(QChar c, FaceInput kind)
{
    // These characters are refused for every kind, before the kind-specific test.
    static const QString refused = QStringLiteral("*/:<>?@\\|");
    if (refused.contains(c))
        return {};
    const bool digit = c >= u'0' && c <= u'9';
    switch (kind) {
    case FaceInput::Text: return c;
    case FaceInput::Digits: return digit ? c : QChar();
    case FaceInput::Decimal:
        // In decimal input a typed "." becomes ",", so typing "1.5" puts "1,5" into the input.
        if (c == u'.')
            return QLatin1Char(',');
        return digit || c == u',' ? c : QChar();
    }
    return {};
}

QString normaliseFaceDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate date = parseDate(t);
    if (!date.isValid() && t.size() == 8)
        date = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    const QDate today = currentDate();
    // Dates later than today, or more than 600 months before today, count as no date.
    if (!date.isValid() || date > today || date < today.addMonths(-600))
        return {};
    return formatDate(date);
}

bool faceAcceptable(const Faces &faces, const Face &face, int except)
{
    // The short name is compared trimmed and without regard to case. The IIN/BIN length is checked
    // untrimmed.
    return !face.shortName.trimmed().isEmpty() && faces.findShortName(face.shortName, except) < 0 &&
           !face.fullName.trimmed().isEmpty() && face.iinBin.size() == 12;
}

Face storeDialogFace(const Face &previous, const Face &dialog)
{
    Face f = dialog;
    // The current mark always comes from the stored record, never from the dialog.
    f.current = previous.current;
    // For a company, certificate series comes from the stored record. For an entrepreneur, OKPO
    // comes from it. For a person, both of these, the activities and VAT come from it.
    const bool business = dialog.type == FaceCompany || dialog.type == FaceEntrepreneur;
    if (dialog.type != FaceEntrepreneur)
        f.certSeries = previous.certSeries;
    if (dialog.type != FaceCompany)
        f.okpo = previous.okpo;
    if (!business) {
        f.activityCodes = previous.activityCodes;
        f.activityShares = previous.activityShares;
        f.vatSeries = previous.vatSeries;
        f.vatNumber = previous.vatNumber;
        f.vatDate = previous.vatDate;
    }
    return f;
}

} // namespace formia
