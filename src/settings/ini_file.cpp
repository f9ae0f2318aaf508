/*
 * Reads, edits and writes INI text in cp1251, keeping sections and keys in file order. Sections
 * and keys are matched regardless of case. setValue replaces the first matching key or appends a
 * new one, and creates a missing section at the end. save rewrites the whole file from the
 * sections in memory, so comments and blank lines seen by load are not kept.
 */
#include "settings/ini_file.h"

#include "common/save_file.h"

#include "common/cp1251.h"

#include <QFile>

namespace formia {

bool IniFile::load(const QString &path)
{
    // Cleared before opening, so a failed load leaves no sections.
    sections_.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = fromCp1251(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // A repeated header adds another entry, but setValue looks sections up by name, so its
        // keys join the first section of that name.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections_.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines without "=" or with an empty key are skipped, as are keys before the first
        // section.
        if (eq <= 0 || sections_.empty())
            continue;
        // The value is everything after the first "=", with the line already trimmed. A repeated
        // key keeps its last value.
        setValue(sections_.back().name, line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return true;
}

bool IniFile::save(const QString &path) const
{
    QString text;
    for (const Section &s : sections_) {
        text += u'[' + s.name + QStringLiteral("]\r\n");
        for (const auto &[k, v] : s.keys)
            text += k + u'=' + v + QStringLiteral("\r\n");
        // A blank line follows each section.
        text += QStringLiteral("\r\n");
    }
    return saveFileBytes(path, toCp1251(text));
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    for (const Section &s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    if (const Section *s = find(section))
        for (const auto &[k, v] : s->keys)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
    return def;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool def) const
{
    bool ok = false;
    // Only integers count: "2" reads as true, while "yes" or an empty value gives the default.
    const int n = value(section, key).trimmed().toInt(&ok);
    return ok ? n != 0 : def;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // find is const, but this object is non-const here, so the cast only lets the section be
    // edited.
    Section *s = const_cast<Section *>(find(section));
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    for (auto &[k, v] : s->keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    s->keys.emplace_back(key, value);
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace formia
