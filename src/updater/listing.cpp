/*
 * Parses the update checker's offline inputs: it pulls release dates out of a web server's HTML
 * folder listing, decides whether the newest one belongs at the top of the dates file, and reads
 * settings from a config text and from command-line arguments. Both setting readers pass each name
 * and value through setValue, which trims text fields and range-checks numeric ones through
 * toNumber and toCount. As a result, a value accepted from the file is accepted from the command
 * line too. isIsoDate is the common gate: listingDates keeps only folders whose suffix passes it,
 * and recordNewest compares only against a first line that passes it.
 */
#include "updater/listing.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace fm_up {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string trimmed(const std::string &s)
{
    // Empty or all-whitespace input returns early, before find_last_not_of's npos could make the
    // substring length wrap.
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool toNumber(const std::string &text, double *value)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    char *end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // A non-NUL *end means trailing text such as "10s". !(v > 0) also rejects NaN, which fails
    // every comparison, as well as zero and negatives. The cap keeps a timeout within one day of
    // seconds, and *value is written only on success, so a rejected value leaves the default.
    if (*end || !(v > 0) || v > 86400)
        return false;
    *value = v;
    return true;
}

bool toCount(const std::string &text, long long *value)
{
    const std::string t = trimmed(text);
    // The 12-digit cap keeps atoll far inside the long long range, so it cannot overflow; signs,
    // inner spaces and prefixes fail the digit test.
    if (t.empty() || !std::all_of(t.begin(), t.end(), isDigit) || t.size() > 12)
        return false;
    *value = std::atoll(t.c_str());
    // Zero is refused: "000" passes the digit test, parses to 0 and returns false.
    return *value > 0;
}

bool setValue(Settings *s, const std::string &name, const std::string &value)
{
    // Text settings are only trimmed and take any value, an empty one included; numeric ones
    // return their parse result, and an unlisted name returns false.
    if (name == "url")
        s->url = trimmed(value);
    else if (name == "ca_file")
        s->caFile = trimmed(value);
    else if (name == "dir")
        s->dir = trimmed(value);
    else if (name == "connect_timeout")
        return toNumber(value, &s->connectTimeout);
    else if (name == "timeout")
        return toNumber(value, &s->timeout);
    else if (name == "max_bytes")
        return toCount(value, &s->maxBytes);
    else
        return false;
    return true;
}

} // namespace

bool isIsoDate(const std::string &t)
{
    // Exactly ten characters with dashes at positions 4 and 7, e.g. "2024-03-15".
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(t[i]))
            return false;
    // Every character parsed here was checked to be a digit, so stoi cannot throw.
    const int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(5, 2)), d = std::stoi(t.substr(8, 2));
    // The month bound also keeps days[m - 1] inside the table; year 0000 is refused.
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024-02-29 passes (divisible by 4, not by 100), 1900-02-29 fails (divisible by 100, not by
    // 400), and 2000-02-29 passes.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::vector<std::string> listingDates(const std::string &html)
{
    std::vector<std::string> dates;
    auto at = html.find("[PARENTDIR]");
    if (at == std::string::npos)
        return dates;
    at = html.find("</tr>", at);
    if (at == std::string::npos)
        return dates;
    // Skips the five characters of "</tr>" so the search resumes after the parent row.
    at += 5;
    static const std::string href = "href=\"", close = "/\">";
    for (;;) {
        const auto h = html.find(href, at);
        if (h == std::string::npos)
            break;
        const auto start = h + href.size();
        const auto end = html.find(close, start);
        if (end == std::string::npos)
            break;
        const std::string name = html.substr(start, end - start);
        // Moving past the close on every match, skipped ones included, makes each pass advance, so
        // the loop ends.
        at = end + close.size();
        // The first underscore splits: "app_2024.03.15" gives "2024.03.15", turned into
        // "2024-03-15" below, while "a_b_2024.03.15" gives "b_2024-03-15" and is dropped by
        // isIsoDate.
        const auto underscore = name.find('_');
        if (underscore == std::string::npos)
            continue;
        std::string date = name.substr(underscore + 1);
        std::replace(date.begin(), date.end(), '.', '-');
        if (isIsoDate(date))
            dates.push_back(date);
    }
    // Fixed-width ISO dates sort chronologically as strings, so back() is the newest; unique drops
    // repeats from several folders of one day.
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

bool recordNewest(const std::string &old, const std::string &newest, std::string *updated)
{
    if (!isIsoDate(newest))
        return false;
    std::string first = old.substr(0, old.find('\n'));
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    // Anything from the first "=" on is ignored, so "2024-03-15=x" still counts as 2024-03-15.
    const std::string recorded = first.substr(0, first.find('='));
    // Equal dates also return false, so rerunning with the same listing never adds a duplicate
    // line.
    if (isIsoDate(recorded) && newest <= recorded)
        return false;
    *updated = newest + "\r\n" + old;
    return true;
}

bool readSettings(const std::string &text, Settings *settings, std::string *error)
{
    // Names outside this list are skipped silently, never reaching setValue, which would reject
    // them.
    static const char *const known[] = {"url", "ca_file", "dir", "connect_timeout", "timeout", "max_bytes"};
    std::istringstream in(text);
    std::string line;
    bool ok = true;
    int number = 0;
    // Only the first bad line's message is kept, while ok stays false; later lines are still
    // applied.
    auto bad = [&](const std::string &why) {
        if (ok)
            *error = "line " + std::to_string(number) + ": " + why;
        ok = false;
    };
    while (std::getline(in, line)) {
        // Counted before any skip, so the reported number matches the file's line even after blank
        // and comment lines.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string t = trimmed(line);
        // Only a "#" as the first non-blank character makes a comment; one after a value is part
        // of it.
        if (t.empty() || t.starts_with('#'))
            continue;
        // Split at the first "=", so a value may itself contain "=".
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            bad("no \"name=value\": " + t);
            continue;
        }
        const std::string name = trimmed(line.substr(0, eq));
        if (std::find(std::begin(known), std::end(known), name) != std::end(known) &&
            !setValue(settings, name, line.substr(eq + 1)))
            bad("bad value of " + name + ": " + trimmed(line.substr(eq + 1)));
    }
    return ok;
}

bool parseOptions(const std::vector<std::string> &args, Settings *settings, std::string *error)
{
    static const std::pair<const char *, const char *> options[] = {
        {"--url", "url"},         {"--ca-file", "ca_file"},
        {"--dir", "dir"},         {"--connect-timeout", "connect_timeout"},
        {"--timeout", "timeout"}, {"--max-bytes", "max_bytes"}};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        // Both "--timeout=5" and "--timeout 5" are taken.
        const auto eq = name.find('=');
        bool inline_value = eq != std::string::npos;
        if (inline_value) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const char *key = nullptr;
        for (const auto &[option, k] : options)
            if (name == option)
                key = k;
        if (!key) {
            *error = "unknown option " + args[i];
            return false;
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) {
                *error = "missing value of " + name;
                return false;
            }
            // Takes the next argument as the value even when it starts with "--".
            value = args[++i];
        }
        // Later options overwrite earlier ones and the settings file's values; the first failure
        // stops parsing.
        if (!setValue(settings, key, value)) {
            *error = "bad value of " + name + ": " + value;
            return false;
        }
    }
    return true;
}

} // namespace fm_up
