/*
 * Packs and unpacks the project archive entirely in memory through libzip, and writes files
 * through QSaveFile so that a failed save leaves the target as it was. One size limit, shared by
 * projectSizeError and unpackArchive, holds writer and reader to the same figure. unpackArchive
 * checks each member's name, type, running size total and compression method before reading it,
 * and drops everything read so far at the first refusal. PendingFile splits the atomic write into
 * write() and commit(), and writeFileAtomically runs both in a row.
 */
#include "project/project_archive.h"

#include "common/save_file.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

#include <zip.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

namespace formia {

namespace {

// 100,000 table lines at about 2 KiB each, and room for the rest: an archive that claims more
// (a "zip bomb") is refused before its members are read.
constexpr qint64 kMaxTableLines = 100000;
constexpr qint64 kStoredTableLineBytes = 2048;
// 100,000 × 2048 = 204,800,000 bytes, plus 33,554,432 bytes, gives 238,354,432 bytes (about 227
// MiB).
constexpr qint64 kDefaultSizeLimit = kMaxTableLines * kStoredTableLineBytes + 32ll * 1024 * 1024;
constexpr zip_int64_t kMaxMembers = 64;

// Shared by the size check before a save and by unpackArchive; setProjectSizeLimit with zero or a
// negative value restores the default.
qint64 sizeLimit = kDefaultSizeLimit;

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Refuses any name that could reach outside one flat folder: empty, with any slash or backslash,
// or with ".." anywhere (so "a..b" is refused too).
bool safeMemberName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return false;
    // "C:name" is a drive path on the platform the archives come from.
    return !(name.size() >= 2 && name[1] == QLatin1Char(':'));
}

} // namespace

qint64 projectSizeLimit()
{
    return sizeLimit;
}

void setProjectSizeLimit(qint64 bytes)
{
    sizeLimit = bytes > 0 ? bytes : kDefaultSizeLimit;
}

QString projectSizeError(const std::vector<ArchiveMember> &members)
{
    qint64 total = 0;
    for (const ArchiveMember &m : members)
        total += m.data.size();
    if (total <= sizeLimit)
        return {};
    // The total is rounded up to whole MiB and the limit down, so the two figures never look
    // equal. Example: 250,000,000 bytes shows as 239, and the default limit shows as 227.
    return QStringLiteral("Проект слишком велик: его данные занимают %1 МБ, а файл проекта вмещает не более %2 МБ.\r\n"
                          "Такой файл нельзя было бы открыть снова, поэтому он не записан. Уменьшите таблицы проекта.")
        .arg((total + (1 << 20) - 1) >> 20)
        .arg(sizeLimit >> 20);
}

bool packArchive(const std::vector<ArchiveMember> &members, QByteArray *archive, QString *error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty buffer source; ZIP_TRUNCATE below starts a new archive in it.
    zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!src) {
        *error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    zip_t *za = zip_open_from_source(src, ZIP_TRUNCATE, &ze);
    if (!za) {
        *error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        zip_source_free(src);
        return false;
    }
    zip_error_fini(&ze);
    // On success the archive owns src and frees it on close or discard. This extra reference keeps
    // src alive so the finished bytes can be read back, and each later exit frees it once more.
    zip_source_keep(src);
    bool ok = true;
    for (const ArchiveMember &m : members) {
        // With freep 0 the buffer is not copied: the member data must stay alive until zip_close,
        // which holds here because members is borrowed for the whole call.
        zip_source_t *s = zip_source_buffer(za, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        const zip_int64_t index =
            s ? zip_file_add(za, m.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        // The members are mostly enciphered text, which the strongest deflate shrinks barely
        // more than the fastest (a few per cent) at a dozen times the cost of every save.
        if (index >= 0)
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        // A source that zip_file_add did not take must be freed here.
        if (index < 0) {
            if (s)
                zip_source_free(s);
            *error = QString::fromUtf8(zip_strerror(za));
            ok = false;
            break;
        }
    }
    if (!ok) {
        zip_discard(za);
        zip_source_free(src);
        return false;
    }
    if (zip_close(za) < 0) {
        *error = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        zip_source_free(src);
        return false;
    }
    zip_stat_t st;
    // After zip_close the buffer source holds the finished archive; it is stat'ed for its size and
    // reopened to read it into *archive.
    if (zip_source_stat(src, &st) < 0 || zip_source_open(src) < 0) {
        *error = QStringLiteral("archive buffer");
        zip_source_free(src);
        return false;
    }
    archive->resize(qsizetype(st.size));
    const zip_int64_t got = zip_source_read(src, archive->data(), st.size);
    zip_source_close(src);
    zip_source_free(src);
    if (got != zip_int64_t(st.size)) {
        *error = QStringLiteral("archive buffer");
        return false;
    }
    return true;
}

bool unpackArchive(const QString &fileName, std::vector<ArchiveMember> *members, QString *error, bool *unsupported)
{
    members->clear();
    if (unsupported)
        *unsupported = false;
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so truncated or
    // inconsistent files are refused here.
    zip_t *za = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        *error = zipErrorText(code);
        return false;
    }
    // Every refusal discards the archive and empties *members, so the caller never gets a partial
    // list.
    auto fail = [&](const QString &why) {
        *error = why;
        zip_discard(za);
        members->clear();
        return false;
    };
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0 || count > kMaxMembers)
        return fail(QStringLiteral("too many members"));
    zip_uint64_t unpacked = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return fail(QString::fromUtf8(zip_strerror(za)));
        const QString name = QString::fromUtf8(st.name);
        if (!safeMemberName(name))
            return fail(QStringLiteral("member name \"%1\"").arg(name));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Unix external attributes carry st_mode in the upper 16 bits. A mode with no file
            // type recorded passes, while folders, links and devices are refused.
            const unsigned mode = attributes >> 16;
            if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG)
                return fail(QStringLiteral("member \"%1\" is not a plain file").arg(name));
        }
        // Compared as a remainder so the sum cannot overflow; unpacked never exceeds sizeLimit.
        // Example: limit 100, already 70, member 40: 40 > 30, refused before any byte is read.
        if (st.size > zip_uint64_t(sizeLimit) - unpacked)
            return fail(QStringLiteral("member \"%1\" is too large").arg(name));
        unpacked += st.size;
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
            if (unsupported)
                *unsupported = true;
            return fail(QStringLiteral("member \"%1\": compression method %2 is not supported")
                            .arg(name)
                            .arg(st.comp_method));
        }
        zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf) {
            if (zip_error_code_zip(zip_get_error(za)) == ZIP_ER_COMPNOTSUPP && unsupported)
                *unsupported = true;
            return fail(QString::fromUtf8(zip_strerror(za)));
        }
        // One extra byte is asked for after the claimed size. A member that yields less than it
        // claims, or anything beyond it, is refused.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = st.size ? zip_fread(zf, data.data(), st.size) : 0;
        char extra;
        const zip_int64_t more = zip_fread(zf, &extra, 1);
        zip_fclose(zf);
        if (got != zip_int64_t(st.size) || more != 0)
            return fail(QStringLiteral("member \"%1\" cannot be read").arg(name));
        members->push_back({name, std::move(data)});
    }
    zip_discard(za);
    return true;
}

struct PendingFile::Impl {
    QSaveFile file;
    bool written = false;
    explicit Impl(const QString &name) : file(name) {}
};

PendingFile::PendingFile(const QString &fileName) : d_(std::make_unique<Impl>(fileName)) {}

PendingFile::~PendingFile()
{
    // A file written but not committed is still open; cancelling drops the temporary file and
    // leaves the target untouched.
    if (d_->file.isOpen())
        d_->file.cancelWriting();
}

bool PendingFile::write(const QByteArray &bytes, QString *error)
{
    QSaveFile &file = d_->file;
    // Cleared so that any errno value after the open comes from this attempt.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        *error = writeFailureReason(file);
        return false;
    }
    // Written in two halves so the test kill below lands with only part of the data on disk.
    const qsizetype half = bytes.size() / 2;
    bool ok = file.write(bytes.constData(), half) == half;
    // Tests stop the process here to show that an interrupted save keeps the old file.
    if (ok && qEnvironmentVariableIsSet("FORMIA_TEST_KILL_DURING_SAVE")) {
        file.flush();
        std::raise(SIGKILL);
    }
    ok = ok && file.write(bytes.constData() + half, bytes.size() - half) == bytes.size() - half && file.flush() &&
         file.error() == QFileDevice::NoError;
    if (!ok) {
        *error = writeFailureReason(file);
        // Discards the temporary file. written stays false, so a later commit() returns false
        // without touching *error.
        file.cancelWriting();
        return false;
    }
    d_->written = true;
    return true;
}

bool PendingFile::commit(QString *error)
{
    if (!d_->written)
        return false;
    errno = 0;
    // QSaveFile::commit renames the temporary file over the target.
    if (!d_->file.commit()) {
        *error = writeFailureReason(d_->file);
        return false;
    }
    return true;
}

bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    PendingFile file(fileName);
    // Short-circuit order: commit runs only after every byte was written.
    return file.write(bytes, error) && file.commit(error);
}

} // namespace formia
