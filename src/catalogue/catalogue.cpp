/*
 * Implements the catalogue of a reporting year: the groups and declarations files, the tax code
 * sections, and per form number the appendix, additional form, item and field definition files of
 * one form folder. Reads go through loadAndDecode and fromCp1251, then forEachLine hands each
 * non-blank line to a parser; lines whose form or appendix number the store cannot hold are
 * gathered by RefusedLines and named in one warning. Writes build CP1251 bodies with CRLF line
 * ends and pass them to encodeAndSave, a KeyScope being held around each enciphered read or write.
 * ensureLoaded reads a form's four lists once per version byte and language, recording them in
 * loaded_ and loadedEnglish_. generation_ grows whenever lists are loaded or released.
 */
#include "catalogue/catalogue.h"

#include <stdexcept>

#include "catalogue/catalogue_lines.h"
#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace formia {

namespace {

// The lists a writer changes exist only for valid form numbers: a bad one is a fault of the
// caller, never a list that silently swallows what is put into it.
size_t checkedForm(int n)
{
    // Writers use the result directly as an index (with at()), so an invalid number throws here;
    // the const readers instead return a shared empty list.
    if (n < 0 || n >= kFormSlots)
        throw std::out_of_range("form number out of range");
    return static_cast<size_t>(n);
}

// Indices into kFileNames; FieldsFile is also the base of the field definition files, which follow
// one another per kind.
enum FormFile { PrilsFile = 0, DopsFile = 1, PunktsFile = 2, FieldsFile = 3 };

const char *const kFileNames[] = {"Prils.dat", "Dops.dat", "Punkts.dat", "Fields.dat", "DFields.dat"};

QString formFileName(int what, FormKind kind)
{
    // Only the field definitions have a file per kind: FieldsFile + kindIndex(kind) picks the
    // entry from Fields.dat onward, while the other files take their own index and ignore kind.
    return QString::fromLatin1(kFileNames[what == FieldsFile ? FieldsFile + kindIndex(kind) : what]);
}

QString loadFailedText(int what)
{
    switch (what) {
    case PrilsFile: return QStringLiteral("Не удалось загрузить список приложений\r\nдля формы ");
    case DopsFile: return QStringLiteral("Не удалось загрузить список дополнительных форм\r\nдля формы ");
    case PunktsFile: return QStringLiteral("Не удалось загрузить список пунктов\r\nдля формы ");
    default: return QStringLiteral("Не удалось загрузить список полей\r\nдля формы ");
    }
}

QString saveFailedText(int what)
{
    switch (what) {
    case PrilsFile: return QStringLiteral("Не удалось сохранить список приложений следующих деклараций:\r\n\r\n");
    case DopsFile:
        return QStringLiteral("Не удалось сохранить список дополнительных форм следующих деклараций:\r\n\r\n");
    case PunktsFile:
        return QStringLiteral("Не удалось сохранить список пунктов приложений следующих деклараций:\r\n\r\n");
    default: return QStringLiteral("Не удалось сохранить список полей приложений следующих деклараций:\r\n\r\n");
    }
}

QString formNumber3(int n)
{
    // Pads to three digits: 7 gives "007", 100 stays "100", and 1001 keeps all four digits.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Calls fn(lineNumber, line) for each line of a decoded body that is not blank (and, with
// comments, does not begin with "//"). CR LF, CR and LF each end a line.
template <typename Fn> void forEachLine(QStringView body, bool comments, Fn fn)
{
    int number = 0;
    qsizetype start = 0;
    const qsizetype n = body.size();
    // i runs up to n so the last line is emitted even without a final line end; a final line end
    // yields an empty last line, which the blank check drops.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && body[i] != u'\r' && body[i] != u'\n')
            continue;
        ++number;
        const QStringView line = body.mid(start, i - start);
        // CR directly followed by LF is one line end; skipping the LF keeps it from producing an
        // extra empty line.
        if (i + 1 < n && body[i] == u'\r' && body[i + 1] == u'\n')
            ++i;
        start = i + 1;
        if (line.trimmed().isEmpty() || (comments && line.startsWith(u"//")))
            continue;
        fn(number, line);
    }
}

// Lines whose form or appendix number the store cannot hold are skipped and named once.
class RefusedLines {
public:
    void add(int line) { lines_.append(QString::number(line)); }
    void report(const QString &file) const
    {
        if (lines_.isEmpty())
            return;
        // At most 20 line numbers are listed, and "..." shows that there were more.
        QStringList shown = lines_.mid(0, 20);
        if (lines_.size() > 20)
            shown.append(QStringLiteral("..."));
        showWarning(QStringLiteral("Файл ") + QDir::toNativeSeparators(file) +
                    QStringLiteral(":\r\nпропущены строки с номером формы или приложения вне допустимого диапазона: ") +
                    shown.join(QStringLiteral(", ")));
    }

private:
    QStringList lines_;
};

bool validAppendix(int p)
{
    return p >= 0 && p < kAppendixSlots;
}

// Breaks a list of failed forms into lines of `width` characters.
QString breakLines(const QString &list, int width)
{
    QString out;
    // Cuts at fixed character positions without regard to the ", " separators. Example: width 50
    // on a 120-character list gives pieces of 50, 50 and 20 characters joined by CRLF.
    for (qsizetype i = 0; i < list.size(); i += width) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += list.mid(i, width);
    }
    return out;
}

QByteArray joinLines(const QStringList &lines)
{
    QString body;
    // Every line, the last included, ends with CRLF before the whole body is converted to CP1251.
    for (const QString &l : lines)
        body += l + QStringLiteral("\r\n");
    return toCp1251(body);
}

// Group names come from the CP1251 catalogue; as QString they become UTF-8 names on disk.
// A name is one folder: separators and dot names cannot lead out of the forms folder.
QString groupFolderName(const QString &name)
{
    // Example: "A/B\C" becomes "A_B_C" and ".." becomes "_", so the result is a single path
    // component.
    QString s = name;
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (s == QLatin1String(".") || s == QLatin1String(".."))
        s = QStringLiteral("_");
    return s;
}

} // namespace

int normalVersion(int version)
{
    // Two-digit versions 10..99 are read as years: 15 becomes 2015; 0..9, 2015 and any other value
    // pass unchanged.
    return version >= 10 && version <= 99 ? 2000 + version : version;
}

std::uint8_t versionByte(int version)
{
    // Keeps the last two digits of a year: 2015 and 15 both give 15, 100 gives 0, 0..9 stay,
    // negatives give 0.
    const int v = normalVersion(version);
    return static_cast<std::uint8_t>(v > 99 ? v % 100 : (v < 0 ? 0 : v));
}

Catalogue::Catalogue() : fieldDefs_(std::make_unique<FieldDefStore>())
{
    // Every slot starts as not loaded, so the first ensureLoaded of any form reads its files.
    loaded_.fill(kNotLoaded);
}

Catalogue::~Catalogue() = default;

void Catalogue::setRoot(const QString &root)
{
    root_ = root;
    // Until a year is set the names are left as they are; setTaxYear rederives them from the
    // current root.
    if (year_ != 0)
        names_ = yearNamesFor(root_, year_);
}

void Catalogue::setTaxYear(int year)
{
    year_ = year;
    names_ = yearNamesFor(root_, year_);
}

QString Catalogue::fullPath(const QString &relative) const
{
    return resolvePath(joinPath(root_, relative));
}

std::vector<Appendix> &Catalogue::appendices(int n)
{
    return appendices_.at(checkedForm(n));
}

const std::vector<Appendix> &Catalogue::appendices(int n) const
{
    // One static empty list is shared by every invalid lookup, so readers of an unknown form see
    // nothing instead of an exception.
    static const std::vector<Appendix> empty;
    return n < 0 || n >= kFormSlots ? empty : appendices_[n];
}

std::vector<AdditionalForm> &Catalogue::additionalForms(int n)
{
    return additionalForms_.at(checkedForm(n));
}

const std::vector<AdditionalForm> &Catalogue::additionalForms(int n) const
{
    static const std::vector<AdditionalForm> empty;
    return n < 0 || n >= kFormSlots ? empty : additionalForms_[n];
}

std::vector<Item> &Catalogue::items(int n, int appendix)
{
    if (!validAppendix(appendix))
        throw std::out_of_range("appendix number out of range");
    auto &cells = items_.at(checkedForm(n));
    // A form's per-appendix array is allocated on first write; the const reader treats a missing
    // array as empty lists for every appendix.
    if (!cells)
        cells = std::make_unique<std::array<std::vector<Item>, kAppendixSlots>>();
    return (*cells)[appendix];
}

const std::vector<Item> &Catalogue::items(int n, int appendix) const
{
    static const std::vector<Item> empty;
    if (n < 0 || n >= kFormSlots || !validAppendix(appendix) || !items_[n])
        return empty;
    return (*items_[n])[appendix];
}

std::uint8_t Catalogue::loadedVersion(int n) const
{
    return n < 0 || n >= kFormSlots ? kNotLoaded : loaded_[n];
}

void Catalogue::setLoadedVersion(int n, std::uint8_t v)
{
    // The generation grows even when n is out of range and nothing is stored.
    ++generation_;
    if (n >= 0 && n < kFormSlots) {
        loaded_[n] = v;
        loadedEnglish_[n] = english_;
    }
}

void Catalogue::loadYear(int year)
{
    // The year's names come first because every later read resolves its path from them; every list
    // is cleared before the new year's files are read.
    setTaxYear(year);
    releaseAll();
    initCodeSections();
    loadGroups();
    loadDeclarations();
}

// --- Groups and declarations ---------------------------------------------------------------

bool Catalogue::loadGroups()
{
    groups_.clear();
    const QString path = fullPath(names_.groupsFile);
    // A missing groups file is no error: the list stays empty and true is returned.
    if (!QFile::exists(path))
        return true;
    const CodecOptions o = codecOptionsFor(CodecFileKind::Groups, year_);
    std::optional<KeyScope> scope;
    // The scope lasts to the end of the function and so covers the read; without encipherment no
    // key is put in effect.
    if (o.encipher)
        scope.emplace(o.key);
    CodecStatus st;
    const QByteArray body = loadAndDecode(path, o.encipher, 0, &st);
    if (st != CodecStatus::Ok) {
        showWarning(QStringLiteral("Не удалось загрузить список групп."));
        return false;
    }
    // Lines beginning with "//" are skipped here; the per-form files are read without that rule.
    forEachLine(fromCp1251(body), true,
                [&](int, QStringView line) { groups_.push_back(parseGroupLine(line.toString())); });
    return true;
}

bool Catalogue::saveGroups()
{
    QStringList lines;
    for (const DeclarationGroup &g : groups_)
        lines.append(groupLine(g));
    const CodecOptions o = codecOptionsFor(CodecFileKind::Groups, year_);
    std::optional<KeyScope> scope;
    if (o.encipher)
        scope.emplace(o.key);
    const QString path = fullPath(names_.groupsFile);
    QDir().mkpath(QFileInfo(path).path());
    return encodeAndSave(path, joinLines(lines), 0, o.encipher) == CodecStatus::Ok;
}

bool Catalogue::loadDeclarations()
{
    declarations_.clear();
    const QString path = fullPath(names_.declarationsFile);
    if (!QFile::exists(path))
        return true;
    const CodecOptions o = codecOptionsFor(CodecFileKind::Decs, year_);
    CodecStatus st;
    QByteArray body;
    {
        // The declarations key is in effect for this one read only.
        KeyScope scope(o.encipher ? o.key : declarationsKey(year_));
        body = loadAndDecode(path, o.encipher, 0, &st);
    }
    if (st != CodecStatus::Ok) {
        showWarning(QStringLiteral("Не удалось загрузить список деклараций."));
        return false;
    }
    RefusedLines refused;
    forEachLine(fromCp1251(body), true, [&](int number, QStringView line) {
        Declaration d = parseDeclarationLine(line.toString());
        // A declaration numbered above kMaxDeclaration is refused with its file line number; the
        // others keep file order.
        if (d.number > kMaxDeclaration)
            refused.add(number);
        else
            declarations_.push_back(std::move(d));
    });
    refused.report(path);
    return true;
}

bool Catalogue::saveDeclarations()
{
    QStringList lines;
    for (const Declaration &d : declarations_)
        lines.append(declarationLine(d));
    const CodecOptions o = codecOptionsFor(CodecFileKind::Decs, year_);
    KeyScope scope(o.encipher ? o.key : declarationsKey(year_));
    const QString path = fullPath(names_.declarationsFile);
    QDir().mkpath(QFileInfo(path).path());
    return encodeAndSave(path, joinLines(lines), 0, o.encipher) == CodecStatus::Ok;
}

void Catalogue::initCodeSections()
{
    codeSections_.clear();
    QFile f(fullPath(names_.taxCodeIni));
    if (!f.open(QIODevice::ReadOnly))
        return;
    // CRLF, CR and LF all split lines, and trailing empty lines are removed so a final line end
    // adds nothing.
    QStringList lines = fromCp1251(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The first line is never a section: the loop starts at 1, and a file of one line or none
    // leaves the list empty.
    if (lines.size() <= 1)
        return;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        CodeSection r;
        if (parseCodeSectionLine(lines[i], &r))
            codeSections_.push_back(r);
    }
}

// --- Form folders --------------------------------------------------------------------------

QString Catalogue::groupFolder(int n) const
{
    // Forms below 1001 lie directly in the forms folder.
    if (n < 1001)
        return {};
    int dec = -1;
    // Searched from the end, so with duplicate numbers the last declaration decides the group.
    for (int i = static_cast<int>(declarations_.size()) - 1; i >= 0; --i)
        if (declarations_[i].number == n) {
            dec = i;
            break;
        }
    if (dec < 0)
        return {};
    // The first group with the declaration's group number gives the folder; a name that is empty
    // after sanitising gives no sub-folder.
    for (const DeclarationGroup &g : groups_)
        if (g.groupNumber == declarations_[dec].groupNumber) {
            const QString name = groupFolderName(g.name);
            return name.isEmpty() ? QString() : name + QLatin1Char('/');
        }
    return {};
}

QString Catalogue::formFolder(int n, int version) const
{
    // Example: form 100, version 15 in Russian gives formsDir + "100_2015/"; version 0 gives
    // "100/"; English adds " eng" before the slash.
    QString f = names_.formsDir + groupFolder(n) + formNumber3(n);
    const int v = normalVersion(version);
    if (v > 0)
        f += QLatin1Char('_') + QString::number(v);
    if (english_)
        f += QStringLiteral(" eng");
    return f + QLatin1Char('/');
}

// --- Lists of one form ----------------------------------------------------------------------

void Catalogue::countLoaded(int, int, bool step)
{
    // Raises the load count of the declaration being read; ensureLoaded uses that count as the
    // progress total of the next load. Appendix lines are counted without stepping the progress.
    if (loadDeclarationIndex_ >= 0 && loadDeclarationIndex_ < static_cast<int>(declarations_.size()))
        ++declarations_[loadDeclarationIndex_].loadCount;
    if (step)
        stepProgress();
}

bool Catalogue::loadFormFile(int n, int version, int what)
{
    if (n < 0 || n >= kFormSlots)
        return false;
    // The list is cleared before the file check, so a missing or unreadable file leaves it empty.
    if (what == PrilsFile)
        appendices_[n].clear();
    else if (what == DopsFile)
        additionalForms_[n].clear();
    else if (what == PunktsFile)
        items_[n].reset();
    // -1 when the declarations hold no such number and version; countLoaded then counts nothing.
    loadDeclarationIndex_ = declarationIndex(n, version);

    // Only the field definitions have per-kind file names, so FormKind::Page just yields the fixed
    // name here.
    const QString path = fullPath(formFolder(n, version) + formFileName(what, FormKind::Page));
    if (!QFile::exists(path))
        return true;
    CodecStatus st;
    // These three files are read without encipherment and with no prefix length.
    const QByteArray body = loadAndDecode(path, false, 0, &st);
    if (st != CodecStatus::Ok) {
        showWarning(loadFailedText(what) + QString::number(n) + QStringLiteral(". Возможно файл повреждён") +
                    QStringLiteral("\r\n") + QStringLiteral("или используется другим приложением."));
        return false;
    }
    RefusedLines refused;
    forEachLine(fromCp1251(body), false, [&](int number, QStringView line) {
        const QString text = line.toString();
        if (what == PrilsFile) {
            Appendix p = parseAppendixLine(text);
            // return refused.add(number) leaves the lambda without storing the line.
            if (!validAppendix(p.appendix))
                return refused.add(number);
            appendices_[n].push_back(std::move(p));
            countLoaded(n, version, false);
        } else if (what == DopsFile) {
            AdditionalForm d = parseAdditionalFormLine(text);
            if (!validAppendix(d.appendix))
                return refused.add(number);
            additionalForms_[n].push_back(std::move(d));
            countLoaded(n, version, true);
        } else {
            int appendix = 0;
            Item p = parseItemLine(text, &appendix);
            if (!validAppendix(appendix))
                return refused.add(number);
            // items() allocates the form's appendix array on first use.
            items(n, appendix).push_back(std::move(p));
            countLoaded(n, version, true);
        }
    });
    refused.report(path);
    return true;
}

bool Catalogue::loadAppendices(int n, int version)
{
    return loadFormFile(n, version, PrilsFile);
}

bool Catalogue::loadAdditionalForms(int n, int version)
{
    return loadFormFile(n, version, DopsFile);
}

bool Catalogue::loadItems(int n, int version)
{
    return loadFormFile(n, version, PunktsFile);
}

bool Catalogue::loadFieldDefs(int n, int version)
{
    ++generation_;
    if (n < 0 || n >= kFormSlots)
        return false;
    // Both kinds are discarded first, so a kind whose file is missing stays empty rather than
    // keeping the previous version's definitions.
    fieldDefs_->clearForm(n);
    loadDeclarationIndex_ = declarationIndex(n, version);
    const QString folder = formFolder(n, version);
    bool allRead = true;
    for (const FormKind kind : kFormKinds) {
        const QString path = fullPath(folder + formFileName(FieldsFile, kind));
        if (!QFile::exists(path))
            continue;
        // Page definitions take the Fields options, every other kind the DFields options, each for
        // this form number.
        const CodecOptions o =
            codecOptionsFor(kind == FormKind::Page ? CodecFileKind::Fields : CodecFileKind::DFields, year_, n);
        CodecStatus st;
        QByteArray body;
        {
            std::optional<KeyScope> scope;
            if (o.encipher)
                scope.emplace(o.key);
            body = loadAndDecode(path, o.encipher, o.prefixLength, &st);
        }
        // A failed file is warned about and skipped; the other kind is still read, and false is
        // returned at the end.
        if (st != CodecStatus::Ok) {
            showWarning(loadFailedText(FieldsFile) + QString::number(n) + QStringLiteral(". Возможно файл повреждён") +
                        QStringLiteral("\r\n") + QStringLiteral("или используется другим приложением."));
            allRead = false;
            continue;
        }
        RefusedLines refused;
        forEachLine(fromCp1251(body), false, [&](int number, QStringView line) {
            const QStringView t = line.trimmed();
            const qsizetype bar = t.indexOf(u'|');
            bool ok = false;
            // The text before the first "|" (the whole line when there is none) is the appendix
            // number, and one that does not parse gives 0. Example: "3|..." gives appendix 3 with
            // the text after the bar; "x|..." gives appendix 0; "7" alone gives appendix 7 with an
            // empty definition text.
            const int appendix = (bar < 0 ? t : t.left(bar)).trimmed().toInt(&ok);
            const int p = ok ? appendix : 0;
            if (!validAppendix(p))
                return refused.add(number);
            fieldDefs_->at(kind, n, p).push_back(parseFieldDef(bar < 0 ? QStringView() : t.mid(bar + 1)));
            countLoaded(n, version, true);
        });
        refused.report(path);
    }
    return allRead;
}

QByteArray Catalogue::formFileBody(int what, FormKind kind, int n) const
{
    QStringList lines;
    // appendices_[n] is indexed unchecked, so n must be a valid form number; saveFormFiles skips
    // invalid ones before calling.
    if (what == PrilsFile) {
        for (const Appendix &p : appendices_[n])
            lines.append(appendixLine(p));
    } else if (what == DopsFile) {
        for (const AdditionalForm &d : additionalForms_[n])
            lines.append(additionalFormLine(d));
    } else if (what == PunktsFile) {
        // Items are written appendix by appendix, each line carrying its appendix number.
        for (int p = 0; p < kAppendixSlots; ++p)
            for (const Item &k : items(n, p))
                lines.append(itemLine(p, k));
    } else {
        for (int p = 0; p < kAppendixSlots; ++p)
            for (const FieldDef &f : fieldDefs_->get(kind, n, p)) {
                QString line = fieldDefLine(kind, p, f);
                // Definitions whose line equals the default line are not written.
                if (!isDefaultFieldDefLine(line))
                    lines.append(std::move(line));
            }
    }
    return joinLines(lines);
}

bool Catalogue::saveFormFiles(int what, FormKind kind, const std::vector<DeclarationVersion> &forms)
{
    QString failed;
    for (const DeclarationVersion &k : forms) {
        // Numbers outside the slots are skipped and not named in the warning.
        if (k.number < 0 || k.number >= kFormSlots)
            continue;
        const QString folder = fullPath(formFolder(k.number, k.version));
        if (!QDir().mkpath(folder)) {
            failed += formNumber3(k.number) + QStringLiteral(", ");
            continue;
        }
        // Only the field definition files take codec options from codecOptionsFor; the other lists
        // use a default-constructed CodecOptions.
        CodecOptions o;
        if (what == FieldsFile)
            o = codecOptionsFor(kind == FormKind::Page ? CodecFileKind::Fields : CodecFileKind::DFields, year_,
                                k.number);
        std::optional<KeyScope> scope;
        if (o.encipher)
            scope.emplace(o.key);
        const QString path = resolvePath(joinPath(folder, formFileName(what, kind)));
        if (encodeAndSave(path, formFileBody(what, kind, k.number), o.prefixLength, o.encipher) != CodecStatus::Ok)
            failed += formNumber3(k.number) + QStringLiteral(", ");
    }
    if (failed.isEmpty())
        return true;
    // Removes the trailing ", ". Example: "100, 101, " becomes "100, 101", then is broken every 50
    // characters for field files and 51 for the others.
    failed.chop(2);
    showWarning(saveFailedText(what) + breakLines(failed, what == FieldsFile ? 50 : 51) + QStringLiteral("\r\n\r\n") +
                QStringLiteral("Либо они (или часть из них) ") + QStringLiteral("сохранены не полностью."));
    return false;
}

bool Catalogue::saveAppendices(const std::vector<DeclarationVersion> &forms)
{
    return saveFormFiles(PrilsFile, FormKind::Page, forms);
}

bool Catalogue::saveAdditionalForms(const std::vector<DeclarationVersion> &forms)
{
    return saveFormFiles(DopsFile, FormKind::Page, forms);
}

bool Catalogue::saveItems(const std::vector<DeclarationVersion> &forms)
{
    return saveFormFiles(PunktsFile, FormKind::Page, forms);
}

bool Catalogue::saveFieldDefs(FormKind kind, const std::vector<DeclarationVersion> &forms)
{
    return saveFormFiles(FieldsFile, kind, forms);
}

void Catalogue::ensureLoaded(int n, int version)
{
    // The same version in the same language is already in memory.
    if (n < 0 || n >= kFormSlots || (loaded_[n] == versionByte(version) && loadedEnglish_[n] == english_))
        return;
    const int dec = declarationIndex(n, version);
    // The previous load's line count is the progress total; it is then reset so countLoaded counts
    // this load afresh.
    prepareProgress(dec >= 0 ? declarations_[dec].loadCount : 0, QStringLiteral("Загрузка"));
    if (dec >= 0)
        declarations_[dec].loadCount = 0;
    // Marked loaded before the reads, and left so even if a read fails. The byte keeps two digits,
    // so versions 2015 and 15 share one entry.
    loaded_[n] = versionByte(version);
    loadedEnglish_[n] = english_;
    loadAppendices(n, version);
    loadAdditionalForms(n, version);
    loadItems(n, version);
    loadFieldDefs(n, version);
    closeProgress();
}

void Catalogue::releaseAll()
{
    // loadedEnglish_ is not reset; resetting loaded_ alone makes the next ensureLoaded reread
    // every form.
    ++generation_;
    groups_.clear();
    declarations_.clear();
    for (auto &l : appendices_)
        l.clear();
    for (auto &l : additionalForms_)
        l.clear();
    for (auto &p : items_)
        p.reset();
    fieldDefs_->clearAll();
    loaded_.fill(kNotLoaded);
}

void Catalogue::releaseUnused(int n)
{
    ++generation_;
    if (n < 0 || n >= kFormSlots)
        return;
    // The appendices stay, but loaded_ is reset, so the next ensureLoaded rereads all four lists,
    // appendices included.
    additionalForms_[n].clear();
    items_[n].reset();
    fieldDefs_->clearForm(n);
    loaded_[n] = kNotLoaded;
}

// --- Lookups --------------------------------------------------------------------------------

int Catalogue::declarationIndex(int n, int version) const
{
    // Versions are compared after normalVersion, so 15 and 2015 find the same declaration; the
    // first match wins.
    const int v = normalVersion(version);
    for (size_t i = 0; i < declarations_.size(); ++i)
        if (declarations_[i].number == n && normalVersion(declarations_[i].version) == v)
            return static_cast<int>(i);
    return -1;
}

int Catalogue::appendixIndex(int n, int appendix) const
{
    if (n < 0 || appendix < 0)
        return -1;
    const auto &list = appendices(n);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].appendix == appendix)
            return static_cast<int>(i);
    return -1;
}

int Catalogue::additionalFormIndex(int n, int appendix, const QString &lineNo) const
{
    const auto &list = additionalForms(n);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].appendix != appendix)
            continue;
        const QString &s = list[i].lineList;
        // Example: lineList "10/120/3" with lineNo "12" is found inside "120" but refused, since
        // the next character is "0", not "/"; lineNo "3" matches at the end.
        const qsizetype p = s.indexOf(lineNo);
        if (p < 0)
            continue;
        const qsizetype end = p + lineNo.size();
        if (end == s.size() || s[end] == u'/')
            return static_cast<int>(i);
    }
    return -1;
}

int Catalogue::firstItemIndex(int n, int appendix, const QString &key) const
{
    const auto &list = items(n, appendix);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].ownerKey == key)
            return static_cast<int>(i);
    return -1;
}

int Catalogue::firstFieldDefIndex(FormKind kind, int n, const QString &key, int page, int appendix) const
{
    const auto &list = fieldDefs_->get(kind, n, appendix);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].page == page && (kind != FormKind::Additional || list[i].lineKey.contains(key)))
            return static_cast<int>(i);
    return -1;
}

QString Catalogue::listElementFromOne(const QString &text, int k)
{
    if (k < 1)
        return {};
    qsizetype start = 0;
    // Example: "a/b/c" with k 2 gives "b", k 3 gives "c", and k 4 gives an empty string once the
    // separators run out.
    for (int i = 1; i < k; ++i) {
        const qsizetype p = text.indexOf(QLatin1Char('/'), start);
        if (p < 0)
            return {};
        start = p + 1;
    }
    const qsizetype end = text.indexOf(QLatin1Char('/'), start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

Catalogue &catalogue()
{
    // One instance per process, created on the first call.
    static Catalogue instance;
    return instance;
}

} // namespace formia
