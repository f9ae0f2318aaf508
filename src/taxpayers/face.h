#pragma once
// One taxpayer's requisites and its line in "Data/Faces.dat".
#include <QString>

#include <array>

namespace formia {

enum FaceType : int { FacePerson = 0, FaceCompany = 1, FaceEntrepreneur = 2 };

// Widths of the fixed-width texts; longer input is cut on reading and storing.
namespace FaceWidth {
constexpr int ShortName = 10;
constexpr int Rnn = 12;
constexpr int IinBin = 12;
constexpr int CertSeries = 20;
constexpr int CertNumber = 20;
constexpr int CertDate = 10;
constexpr int Okpo = 20;
constexpr int Activity = 5;
constexpr int Vat = 20;
constexpr int TaxAuthority = 4;
} // namespace FaceWidth

// Number of "|"-separated fields of one stored taxpayer.
constexpr int FaceFieldCount = 25;

struct Face {
    bool current = false;
    QString shortName;
    int type = FaceCompany;
    QString rnn;
    QString iinBin;
    QString fullName; // wide text
    QString certSeries;
    QString certNumber;
    QString certDate;
    QString okpo;
    std::array<QString, 3> activityCodes;
    std::array<QString, 3> activityShares;
    QString vatSeries;
    QString vatNumber;
    QString vatDate;
    std::array<QString, 4> persons; // wide texts
    QString reprRnn;
    QString taxAuthority;

    bool operator==(const Face &) const = default;
};

// Reads one decoded line; missing trailing fields are empty, fixed-width fields are cut.
Face faceFromLine(const QString &line);
// The stored line (without line end). Separators and line breaks are removed from every field
// so that no user text can split or shift the record.
QString faceToLine(const Face &face);
// Cuts every fixed-width field to its width, as storing does.
void cutFaceToWidths(Face &face);

// "Физ.", "Юр.", "ИП" as the exported list writes them.
QString faceTypeShort(int type);

} // namespace formia
