#pragma once
// Useful tips: the lines of "Data/Docs/Tips.txt", one tip per line, and the index of the shown one.
#include <QString>
#include <QStringList>

#include <algorithm>

namespace formia {

class Tips {
public:
    bool load(const QString &path); // false (and no tips) when the file is missing
    bool save(const QString &path) const;
    bool empty() const { return tips_.isEmpty(); }
    int count() const { return int(tips_.size()); }
    int index() const { return index_; }
    void setIndex(int i) { index_ = tips_.isEmpty() ? -1 : std::clamp(i, 0, count() - 1); }
    QString current() const { return valid() ? tips_[index_] : QString(); }
    bool valid() const { return index_ >= 0 && index_ < count(); }

    void next();                    // wraps from the last tip to the first
    void previous();                // and from the first to the last
    void add(const QString &text);  // appended and made current
    bool edit(const QString &text); // false (tip kept) for a blank text
    bool removeCurrent();

private:
    QStringList tips_;
    int index_ = -1;
};

// The explanation markup as rich text: "~" toggles bold, "@" starts a paragraph.
QString tipMarkupToHtml(const QString &text);

} // namespace formia
