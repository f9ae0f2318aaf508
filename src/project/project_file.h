#pragma once
// Project files: the ".tax6" archive of four members and the loose ".tax" main file with or
// without its companions.
//
// Members of project NAME:
//   NAME.tax   main file: ">>", the year in four digits, two blanks, 1100 version bytes, then
//              32-bit little-endian values: two counters per appendix and per additional form
//              of every form in the project, the top and selected tree indexes, 100 reserved
//              zeros, one hand-numbering flag per appendix and per additional form. Files
//              without ">>" or without the two blanks are older layouts with 16-bit values.
//   NAME._tr   the form list, our own text format (UTF-8, LF line ends):
//                line 1: "Formia project tree 1" (the number is the format version)
//                then one line per node in tree order: level (0 declaration, 1 appendix,
//                2 additional form), TAB, state (0..4), TAB, node text with "\" written "\\",
//                TAB "\t", CR "\r" and LF "\n".
//              A reader refuses a later version; unknown or broken lines are skipped.
//   NAME._v    values of page fields, NAME._dv values of additional-form fields: the codec
//              header, then "key=value@note" lines ended by CR LF; 8-bit text except the
//              values of Unicode text and requisite fields, which are UTF-8.
#include "catalogue/field_codes.h"
#include "project/project_archive.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace formia {

class Project;
struct FieldDef;
class ProjectTreeModel;

// The project name of a path: the file name up to the first ".tax" (any case).
QString extractTaxFileName(const QString &path);

struct ProjectMembers {
    QString name; // project name
    QByteArray main;
    QByteArray tree;
    QByteArray values;  // kind 0
    QByteArray dvalues; // kind 1
    // Members of the archive that are none of the four: kept byte for byte and written back.
    std::vector<ArchiveMember> others;
};

// The main file's parts as stored.
struct MainFileInfo {
    int year = 0;         // 0 without a ">>" header or when not a number
    int headerLength = 0; // 8 current, 6 or 0 older layouts
    bool current = false; // 32-bit values
    std::array<std::uint8_t, 1100> versions{};
    std::vector<std::int32_t> numbers; // counters, indexes, reserved, hand numbering
};
MainFileInfo parseMainFile(const QByteArray &bytes);

// The members of the open project.
QByteArray mainFileBytes(const Project &project);
QByteArray treeMemberBytes(const ProjectTreeModel &tree);
QByteArray valuesFileBytes(const Project &project, FormKind kind);
ProjectMembers buildMembers(const Project &project, const QString &name);

struct TreeLine {
    int level = 0;
    int state = 0;
    QString text;
};
// False when the member is not a tree of a version this program reads.
bool parseTreeMember(const QByteArray &bytes, std::vector<TreeLine> *lines);

// Reads a values member ("._v" kind 0, "._dv" kind 1) into the fields of the forms in the
// project; lines that match no field are ignored. The first non-empty TAG 801 value met becomes
// the earlier-quarter store key when there is none.
void readValuesMember(Project &project, FormKind kind, const QByteArray &bytes);

// Reads the members of a ".tax6" or ".tax" file into memory. False with a message-ready reason
// when the file is damaged; a missing file gives false with an empty reason.
bool readProjectMembers(const QString &fileName, ProjectMembers *members, QString *reason);

// Saves the project as folder + project name + ".tax6". temporary: no folder error box, no
// earlier-quarter store, the project path and the remembered last project stay.
bool doSaveProject(Project &project, const QString &fileName, bool temporary = false);

// Loads a project into `project`; a damaged file is reported and changes nothing. The caller
// fills the requisites afterwards when the application wants them refreshed. swapVersions
// exchanges versions 0 and 1 of every form (the window asks when Shift is held).
bool doLoadProject(Project &project, const QString &fileName, bool autoload = false, bool reloadTemporary = false,
                   bool swapVersions = false);

// A root caption with its version index 0 or 1 turned into the other one; false when the
// caption has neither the index nor a double blank to put it after.
bool swapCaptionVersion(QString *caption, int from, int to);

// `saveAll`: saves to the project path; false for an empty list or a project without a file
// name (the window then asks for one, proposing proposedProjectName).
bool saveAll(Project &project);
// TaxYear_MM_<short name of the current taxpayer>_<main form number>.
QString proposedProjectName(const Project &project);

} // namespace formia
