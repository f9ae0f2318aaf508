#pragma once
// The pieces of the update checker that need no network: the web server's folder listing, the
// file "up_dates.txt" and the settings file. Plain C++, nothing of Qt.
#include <string>
#include <vector>

namespace fm_up {

// Strictly "YYYY-MM-DD" and a real calendar day.
bool isIsoDate(const std::string &text);

// The release dates of the folders of an HTML listing, ascending. The rows after the parent
// folder's row ("[PARENTDIR]") are read; a folder "name_2024.03.15/" gives 2024-03-15. Names
// whose part after "_" is not a valid date are skipped, so that a stray folder never passes for
// the newest release. Without "[PARENTDIR]" nothing is found.
std::vector<std::string> listingDates(const std::string &html);

// What recording the newest date does to the bytes of "up_dates.txt": the date as a new first
// line (CR LF) in front of the old bytes, unchanged; false when there is nothing to add because
// the first entry is as new or newer. A first line without a valid date counts as no entry.
bool recordNewest(const std::string &old, const std::string &newest, std::string *updated);

struct Settings {
    std::string url;
    std::string caFile;
    double connectTimeout = 10;
    double timeout = 30;
    long long maxBytes = 1 << 20;
    std::string dir;
};

// Lines "name=value" of "fm_up_checker.conf"; unknown names are ignored. False with *error
// naming the first line that is not "name=value" or whose value is not one the name takes; the
// lines before and after it are still read.
bool readSettings(const std::string &text, Settings *settings, std::string *error);
// The options; false with *error set on an unknown option or a bad value.
bool parseOptions(const std::vector<std::string> &args, Settings *settings, std::string *error);

} // namespace fm_up
