#pragma once
// The source of a table import: tab-separated text split into lines and columns. The text is
// kept once and each cell is a span of it, so a large file costs a small multiple of its size;
// cells edited in the import dialog are kept beside it and are what the import takes.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace formia {

// A line holds at most this many columns; the pieces after the 99th TAB-separated one are dropped.
constexpr int kMaxSourceColumns = 99;

class SourceTable {
public:
    SourceTable() = default;
    // Lines end at CR LF, LF or CR; a last line end makes no empty line. Each line is cut at
    // every TAB; the empty piece after a last TAB is not a column ("a\tb\t" has two).
    static SourceTable parse(const QString &text);

    int lineCount() const { return static_cast<int>(lineStart_.empty() ? 0 : lineStart_.size() - 1); }
    // The most columns of any line.
    int columnCount() const { return columnCount_; }
    int columnsIn(int line) const;
    // Line and column from 0; empty outside the table.
    QString cell(int line, int column) const;
    // An edit of the preview grid: the import takes it instead of the source text.
    void setCell(int line, int column, const QString &text);

private:
    struct Span {
        std::int32_t start = 0;
        std::int32_t length = 0;
    };
    QString text_;
    std::vector<std::int32_t> lineStart_; // index of each line's first cell; one more at the end
    std::vector<Span> cells_;
    QHash<std::int64_t, QString> edits_;
    int columnCount_ = 0;
};

// "Преобразовать инициалы": the surname followed by the initials of the next two words
// ("Иванов Иван Петрович" gives "Иванов И. П."); a missing word or one that begins with "*"
// adds nothing.
QString surnameWithInitials(const QString &fullName);

// The text of a source file: UTF-8 or UTF-16 after a byte-order mark; without one, UTF-8 when
// the bytes are valid UTF-8 and not plain ASCII (what Linux programs write), else CP1251.
QString decodeSourceText(const QByteArray &bytes);
// Reads and decodes a file; false when it cannot be read.
bool readSourceFile(const QString &path, QString *text, QString *reason = nullptr);

} // namespace formia
