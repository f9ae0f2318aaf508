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

// The largest real project unpacks to about 1 MiB: a small multiple of it is plenty, and an
// archive that claims more (a "zip bomb") is refused before its members are read.
constexpr zip_uint64_t kMaxUnpackedSize = 64ull * 1024 * 1024;
constexpr zip_int64_t kMaxMembers = 64;

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

bool safeMemberName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return false;
    // "C:name" is a drive path on the platform the archives come from.
    return !(name.size() >= 2 && name[1] == QLatin1Char(':'));
}

} // namespace

bool packArchive(const std::vector<ArchiveMember> &members, QByteArray *archive, QString *error)
{
    zip_error_t ze;
    zip_error_init(&ze);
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
    zip_source_keep(src);
    bool ok = true;
    for (const ArchiveMember &m : members) {
        zip_source_t *s = zip_source_buffer(za, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        const zip_int64_t index =
            s ? zip_file_add(za, m.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        // The members are mostly enciphered text, which the strongest deflate shrinks barely
        // more than the fastest (a few per cent) at a dozen times the cost of every save.
        if (index >= 0)
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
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

bool isProjectMemberName(const QString &name)
{
    for (const char *ext : {".tax", "._tr", "._v", "._dv"})
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

bool unpackArchive(const QString &fileName, std::vector<ArchiveMember> *members, QString *error)
{
    members->clear();
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        *error = zipErrorText(code);
        return false;
    }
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
            const unsigned mode = attributes >> 16;
            if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG)
                return fail(QStringLiteral("member \"%1\" is not a plain file").arg(name));
        }
        // Members that no project has are not read at all.
        if (!isProjectMemberName(name))
            continue;
        if (st.size > kMaxUnpackedSize - unpacked)
            return fail(QStringLiteral("member \"%1\" is too large").arg(name));
        unpacked += st.size;
        zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf)
            return fail(QString::fromUtf8(zip_strerror(za)));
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

bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const qsizetype half = bytes.size() / 2;
    errno = 0;
    bool ok = file.write(bytes.constData(), half) == half;
    // Tests stop the process here to show that an interrupted save keeps the old file.
    if (ok && qEnvironmentVariableIsSet("FORMIA_TEST_KILL_DURING_SAVE")) {
        file.flush();
        std::raise(SIGKILL);
    }
    if (!ok) {
        *error = writeFailureReason(file);
        file.cancelWriting();
        return false;
    }
    return writeAndCommit(file, bytes.mid(half), error);
}

} // namespace formia
