#pragma once
// The input rules of the requisites dialog, kept out of the window so they can be tested.
#include <QChar>
#include <QString>

namespace formia {

class Faces;
struct Face;

enum class FaceInput {
    Text,    // names, certificates, persons
    Digits,  // RNN, IIN/BIN, representative's RNN, tax authority code, dates
    Decimal, // activity codes and shares: digits and ","
};

// The character a typed key puts into the input; a null QChar when the key is refused.
QChar filterFaceChar(QChar c, FaceInput kind);

// Leaving a date input: dd.mm.yyyy (or eight digits); empty when it is no date, lies after
// today or more than 600 months before today.
QString normaliseFaceDate(const QString &text);

// OK of the dialog: a short name that no other taxpayer uses, a full name and an IIN/BIN of
// 12 characters. `except` is the index of the taxpayer being edited (-1 when adding).
bool faceAcceptable(const Faces &faces, const Face &face, int except);

// On OK only the fields of the chosen type are taken from the dialog; the others keep the
// contents they had.
Face storeDialogFace(const Face &previous, const Face &dialog);

} // namespace formia
