/*
 * Checks the helpers behind the taxpayer dialog: which typed characters each kind of input keeps,
 * swaps or drops, and how a typed date is padded to dd.MM.yyyy or cleared when it does not exist
 * or falls outside the allowed range. It then checks whether a record may join a list, and which
 * fields a dialog save takes from the dialog and which it keeps from the previous record. What a
 * save keeps depends on the taxpayer type.
 */
#include "common/clock.h"
#include "taxpayers/face_input.h"
#include "taxpayers/faces.h"

#include <gtest/gtest.h>

using namespace formia;

TEST(FaceInput, KeysByKindOfInput)
{
    // Each of these characters is refused in both text and digit input; the character's code is
    // streamed so a failure names it.
    for (QChar c : QStringLiteral("*/:<>?@\\|")) {
        EXPECT_TRUE(filterFaceChar(c, FaceInput::Text).isNull()) << int(c.unicode());
        EXPECT_TRUE(filterFaceChar(c, FaceInput::Digits).isNull()) << int(c.unicode());
    }
    EXPECT_EQ(filterFaceChar(u'Ә', FaceInput::Text), QChar(u'Ә'));
    EXPECT_EQ(filterFaceChar(u'7', FaceInput::Digits), QChar(u'7'));
    EXPECT_TRUE(filterFaceChar(u'a', FaceInput::Digits).isNull());
    EXPECT_TRUE(filterFaceChar(u',', FaceInput::Digits).isNull());
    // Decimal input turns a typed point into a comma, so both separators arrive as a comma, while
    // a minus sign is dropped.
    EXPECT_EQ(filterFaceChar(u'.', FaceInput::Decimal), QChar(u','));
    EXPECT_EQ(filterFaceChar(u',', FaceInput::Decimal), QChar(u','));
    EXPECT_TRUE(filterFaceChar(u'-', FaceInput::Decimal).isNull());
}

TEST(FaceInput, DatesAreNormalisedOrCleared)
{
    // Today is set to 15.04.2024 so the range checks are fixed: that day is kept, the next day is
    // cleared, and 15.04.1974 is the oldest day kept. An empty date is set at the end so the
    // setting does not reach other tests.
    setCurrentDate(QDate(2024, 4, 15));
    // A one-digit day or month is padded with a zero, and eight bare digits are read as day, month
    // and year.
    EXPECT_EQ(normaliseFaceDate(QStringLiteral("1.2.2004")), QStringLiteral("01.02.2004"));
    EXPECT_EQ(normaliseFaceDate(QStringLiteral("01022004")), QStringLiteral("01.02.2004"));
    EXPECT_EQ(normaliseFaceDate(QStringLiteral("15.04.2024")), QStringLiteral("15.04.2024"));
    EXPECT_EQ(normaliseFaceDate(QStringLiteral("16.04.2024")), QString()); // after today
    EXPECT_EQ(normaliseFaceDate(QStringLiteral("15.04.1974")), QStringLiteral("15.04.1974"));
    EXPECT_EQ(normaliseFaceDate(QStringLiteral("14.04.1974")), QString()); // more than 600 months back
    // A day that does not exist is cleared the same way as one out of range, as is empty input.
    EXPECT_EQ(normaliseFaceDate(QStringLiteral("31.02.2020")), QString());
    EXPECT_EQ(normaliseFaceDate(QString()), QString());
    setCurrentDate(QDate());
}

TEST(FaceInput, AcceptanceAndTypedFields)
{
    Faces faces;
    Face a;
    a.shortName = QStringLiteral("Альфа");
    a.fullName = QStringLiteral("ТОО Альфа");
    a.iinBin = QStringLiteral("040540001230");
    // The third argument is the index of the record being edited, or -1 for a new one. The name
    // clash is found regardless of letter case, since АЛЬФА is refused against Альфа.
    EXPECT_TRUE(faceAcceptable(faces, a, -1));
    faces.add(a);
    Face b = a;
    b.shortName = QStringLiteral("АЛЬФА");
    EXPECT_FALSE(faceAcceptable(faces, b, -1)); // the name is taken
    EXPECT_TRUE(faceAcceptable(faces, b, 0));   // by the taxpayer being edited
    b.shortName = QStringLiteral("Бета");
    // An eleven-digit IIN/BIN makes the record unacceptable, and so does a full name made only of
    // spaces.
    b.iinBin = QStringLiteral("04054000123");
    EXPECT_FALSE(faceAcceptable(faces, b, -1));
    b.iinBin = a.iinBin;
    b.fullName = QStringLiteral("  ");
    EXPECT_FALSE(faceAcceptable(faces, b, -1));

    // The previous record holds okpo, certificate series and VAT number, and the dialog record
    // holds other values for all three. A person keeps all three from before. An entrepreneur
    // takes the series and VAT number but keeps okpo. A company takes okpo but keeps the series.
    Face previous;
    previous.current = true;
    previous.okpo = QStringLiteral("111");
    previous.certSeries = QStringLiteral("S");
    previous.vatNumber = QStringLiteral("V");
    Face dialog;
    dialog.type = FacePerson;
    dialog.fullName = QStringLiteral("Иванов");
    dialog.okpo = QStringLiteral("222");
    dialog.certSeries = QStringLiteral("T");
    dialog.vatNumber = QStringLiteral("W");
    Face stored = storeDialogFace(previous, dialog);
    // The current mark comes from the previous record; the dialog record leaves it false.
    EXPECT_TRUE(stored.current);
    EXPECT_EQ(stored.fullName, QStringLiteral("Иванов"));
    EXPECT_EQ(stored.okpo, QStringLiteral("111"));
    EXPECT_EQ(stored.certSeries, QStringLiteral("S"));
    EXPECT_EQ(stored.vatNumber, QStringLiteral("V"));
    dialog.type = FaceEntrepreneur;
    stored = storeDialogFace(previous, dialog);
    EXPECT_EQ(stored.okpo, QStringLiteral("111"));
    EXPECT_EQ(stored.certSeries, QStringLiteral("T"));
    EXPECT_EQ(stored.vatNumber, QStringLiteral("W"));
    dialog.type = FaceCompany;
    stored = storeDialogFace(previous, dialog);
    EXPECT_EQ(stored.okpo, QStringLiteral("222"));
    EXPECT_EQ(stored.certSeries, QStringLiteral("S"));
}
