#pragma once
// dBase files of the reference tables, through shapelib's DBF API. Text is CP1251 and the
// header carries its language driver (201), so other dBase tools show the names.
#include "reference/reference_tables.h"

#include <QByteArray>
#include <QString>

namespace formia {

// Checks what shapelib trusts in a header: the descriptors, the record length and that every
// record lies inside the file. False with *reason when the file is damaged.
bool checkDbfHeader(const QByteArray &bytes, QString *reason);

// Reads the records not marked deleted; the file must hold `fields` (by name, of their type).
// Dates come back as dd.mm.yyyy. False with *error naming the file. *otherFields gets the names
// of fields the file holds beyond `fields`.
bool readDbf(const QString &path, const QList<ReferenceField> &fields, QList<QStringList> *records, QString *error,
             QStringList *otherFields = nullptr);

// Writes a new file of `fields` holding `records` (dates as dd.mm.yyyy or empty) into a private
// temporary folder, then replaces `path` with it. A value CP1251 cannot hold or longer than its
// field is refused before anything is written. False with *error naming the file.
bool writeDbf(const QString &path, const QList<ReferenceField> &fields, const QList<QStringList> &records,
              QString *error);

// The CP1251 bytes of a text, or false with *error naming the first character that has none.
bool encodeCp1251Strict(const QString &text, QByteArray *out, QString *error);

} // namespace formia
