#pragma once
// A plain INI file in CP1251 with "1"/"0" booleans, the way our settings files were always written.
// Sections and keys keep their order; names compare without regard to case.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace formia {

class IniFile {
public:
    bool load(const QString &path);
    bool save(const QString &path) const;

    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    bool boolValue(const QString &section, const QString &key, bool def) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void setBool(const QString &section, const QString &key, bool value);

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> keys;
    };
    const Section *find(const QString &section) const;
    std::vector<Section> sections_;
};

} // namespace formia
