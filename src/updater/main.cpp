// fm_up_checker: the update checker. It links nothing of the main program. It fetches the
// listing of the published update folders once, records the newest release date in
// "up_dates.txt" and ends; the main program reads that file.
#include "updater/listing.h"

#include <curl/curl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef FM_UP_VERSION
// Joined to the User-Agent by literal concatenation, so a build-supplied value must be a string
// literal.
#define FM_UP_VERSION "0"
#endif

namespace {

// Exit codes: 0 whenever the listing was checked, changed file or not; kUsage for bad options;
// kFailed for every other failure.
constexpr int kFailed = 2;
constexpr int kUsage = 1;
const char *const kDefaultUrl = "https://formia.kz/program_files/formia/";

std::string programFolder()
{
    char path[PATH_MAX];
    // readlink adds no NUL, so only the n bytes returned are used; on failure the current folder
    // is used.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string exe(path, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    // The executable's folder holds the settings file and, unless dir is set, up_dates.txt.
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

bool readFile(const std::string &path, std::string *bytes, bool *missing = nullptr)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Tells a file that does not exist (ENOENT) from one that cannot be opened; missing is
        // left alone when the open succeeds.
        if (missing)
            *missing = errno == ENOENT;
        return false;
    }
    char buffer[65536];
    size_t n;
    // Appends to whatever *bytes already holds; a read error ends the loop like end of file and is
    // caught by ferror.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes->append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Through a temporary file in the same folder, synced and renamed over the old one, so that
// the main program never reads half a file.
bool replaceFile(const std::string &path, const std::string &bytes)
{
    std::string temp = path + ".XXXXXX";
    // mkstemp rewrites the XXXXXX in place, hence the writable buffer; it creates the file as
    // 0600, so fchmod makes it readable to the main program.
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, 0644) == 0;
    // Retries on EINTR and continues after short writes; a zero-byte write counts as failure, so
    // the loop cannot spin.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The bytes reach the disk before the rename makes them visible under the real name.
    ok = ok && fsync(fd) == 0;
    // close runs even after an earlier failure, so the descriptor is never leaked.
    ok = close(fd) == 0 && ok;
    // A rename within one folder replaces the old file atomically on POSIX systems, so readers see
    // the old bytes or the new, never a mix.
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

struct Body {
    std::string bytes;
    // Set from maxBytes; tooLong tells the size abort apart from other transfer errors.
    size_t limit = 0;
    bool tooLong = false;
};

size_t collect(char *data, size_t size, size_t count, void *user)
{
    auto *body = static_cast<Body *>(user);
    const size_t n = size * count;
    // With limit 1048576, 1048000 bytes held and 1000 arriving, 1049000 exceeds it and the chunk
    // is refused.
    if (body->bytes.size() + n > body->limit) {
        body->tooLong = true;
        return 0; // ends the transfer with an error
    }
    body->bytes.append(data, n);
    return n;
}

// One GET over verified TLS; false on any failure, an HTTP error status included, with *error
// saying why.
bool fetch(const fm_up::Settings &s, std::string *html, std::string *error)
{
    // Case-sensitive prefix check, made before any network work.
    if (s.url.rfind("https://", 0) != 0) {
        *error = "only an https address is asked: " + s.url;
        return false;
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        *error = "the network library cannot start";
        return false;
    }
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    Body body;
    body.limit = static_cast<size_t>(s.maxBytes);
    curl_slist *headers = curl_slist_append(nullptr, "Accept: text/html, */*");
    curl_easy_setopt(curl, CURLOPT_URL, s.url.c_str());
    // The first request and every redirect are held to https, with at most three hops.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, s.caFile.c_str());
    // Seconds to milliseconds: the default 10 becomes 10000.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout * 1000));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeout * 1000));
    // Refuses early when the server announces a larger size; collect still enforces the limit when
    // no size is announced.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBytes));
    // Makes HTTP statuses of 400 and above fail the transfer.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "fm_up_checker/" FM_UP_VERSION);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Read before cleanup, since the handle is gone afterwards.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Checked before rc because collect's abort also makes rc an error, and the size message is
    // the clearer one.
    if (body.tooLong) {
        *error = "the listing is larger than " + std::to_string(s.maxBytes) + " bytes";
        return false;
    }
    if (rc != CURLE_OK) {
        *error = s.url + ": " + (curlError[0] ? std::string(curlError) : std::string(curl_easy_strerror(rc)));
        return false;
    }
    // Catches statuses curl does not treat as errors yet that carry no listing.
    if (status < 200 || status >= 300) {
        *error = s.url + ": HTTP status " + std::to_string(status);
        return false;
    }
    *html = std::move(body.bytes);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string folder = programFolder();
    // Values are layered: Settings defaults, then the built-in address, then the settings file,
    // then the options, each overriding the one before.
    fm_up::Settings settings;
    settings.url = kDefaultUrl;
    // Every failure says why in one line: the main program ignores it, a person running it
    // by hand does not.
    auto fail = [](const std::string &why) {
        std::fprintf(stderr, "fm_up_checker: %s\n", why.c_str());
        return kFailed;
    };
    std::string conf;
    std::string error;
    bool missing = false;
    const std::string confFile = folder + "/fm_up_checker.conf";
    // An absent settings file is fine; any other failure to read it stops the run.
    if (readFile(confFile, &conf, &missing)) {
        if (!fm_up::readSettings(conf, &settings, &error))
            return fail(confFile + ": " + error);
    } else if (!missing) {
        return fail(confFile + ": " + std::strerror(errno));
    }
    // Bad options exit with kUsage rather than kFailed, so a caller can tell a wrong invocation
    // from a failed check.
    if (!fm_up::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &settings, &error)) {
        std::fprintf(stderr, "fm_up_checker: %s\n", error.c_str());
        return kUsage;
    }
    const std::string file = (settings.dir.empty() ? folder : settings.dir) + "/up_dates.txt";

    // The library is started only around the single fetch and cleaned up right after, whatever its
    // result.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return fail("the network library cannot start");
    std::string html;
    const bool fetched = fetch(settings, &html, &error);
    curl_global_cleanup();
    if (!fetched)
        return fail(error);

    const std::vector<std::string> dates = fm_up::listingDates(html);
    // A listing without dates leaves up_dates.txt untouched and still counts as success.
    if (dates.empty())
        return 0;
    std::string old, updated;
    // Reset because the settings read may have left it true.
    missing = false;
    // A missing up_dates.txt leaves old empty, so the file is created holding the one date.
    if (!readFile(file, &old, &missing) && !missing)
        return fail(file + ": " + std::strerror(errno));
    // back() is the newest since listingDates sorts ascending; false means the file already starts
    // with that date or a later one.
    if (!fm_up::recordNewest(old, dates.back(), &updated))
        return 0;
    return replaceFile(file, updated) ? 0 : fail(file + ": " + std::strerror(errno));
}
