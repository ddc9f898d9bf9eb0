// keytool: the keyboard editors' job logic from the command line, as a test
// aid over the code the editors run. Not part of the product.
//
//   keytool table CODE                  the lines of key table CODE, one a line
//   keytool positions NAME flat|stroke  the 228 entries of a position table as "n,column,row,shape"
//   keytool read CLASS PARA EDF         the job read as editor class CLASS: the cell lines of its
//                                       layout file, then the lines a save would write with every
//                                       loaded list modified
//   keytool save CLASS PARA EDF         the job read as CLASS, the key record and every loaded list
//                                       marked modified, then saved (the .mod and layout file beside EDF)
//
// Exit 0 on success; 1 when the job could not be read or a file not written;
// 2 on bad arguments.

// Before any Qt header: Qt's keyword macros would take the key tables' names.
#include "common/filelayer.h"
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keypositions.h"
#include "editors/keyboard/core/keytables.h"

#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: keytool table CODE | positions NAME flat|stroke | read CLASS PARA EDF |"
                         " save CLASS PARA EDF\n");
    return 2;
}

std::string absolute(const char* path)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(path)).absoluteFilePath()).toStdString();
}

std::string modPathOf(const std::string& edf)
{
    const size_t dot = edf.find_last_of('.');
    const size_t slash = edf.find_last_of('/');
    const std::string base = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? edf : edf.substr(0, dot);
    return base + orvik::SideFileExt(orvik::JobFileRole::Pending);
}

int table(const char* code)
{
    std::vector<std::string> lines;
    keyboard::LoadKeyTable(code, lines);
    for (const std::string& l : lines)
        std::printf("%s\n", l.c_str());
    return 0;
}

int positions(const std::string& name, const std::string& sheet)
{
    if (sheet != "flat" && sheet != "stroke")
        return usage();
    for (int i = 0; i < keyboard::kLayoutCount; ++i) {
        const auto layout = keyboard::KeyLayout(i);
        if (name != keyboard::LayoutName(layout))
            continue;
        const auto& t = keyboard::PositionTable({layout, sheet == "stroke"});
        for (size_t n = 0; n < t.size(); ++n)
            std::printf("%zu,%d,%d,%d\n", n + 1, t[n].col, t[n].row, t[n].shape);
        return 0;
    }
    return usage();
}

int job(bool save, const char* className, const char* paraArg, const char* edfArg)
{
    auto kb = keyboard::KeyboardJob::ofClass(className);
    if (!kb)
        return usage();
    const std::string edf = absolute(edfArg), para = absolute(paraArg);
    orvik::JobState& st = orvik::jobState();
    st.ProgramDir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/";
    st.ProgramIni = st.ProgramDir + "orvik.ini";
    int model = 0;
    if (!QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(edf))) || orvik::ReadEDFStatus(model, edf) != 0) {
        std::fprintf(stderr, "keytool: %s cannot be read\n", edfArg);
        return 1;
    }
    st.ModelCode = model;
    st.EdfList = {{edf, {}}};
    st.DeriveJobPaths(edf);
    st.ParaPath = para;
    if (const int r = orvik::OpenJobTables(); r != 0) {
        std::fprintf(stderr, "keytool: the job cannot be opened (%d)\n", r);
        return 1;
    }
    keyboard::LayoutBoxes boxes;
    if (!kb->OpenJob(edf, boxes)) {
        std::fprintf(stderr, "keytool: %s cannot be read\n", edfArg);
        return 1;
    }
    kb->MarkAllModified();
    if (save) {
        // The tool saves the job's keyboard in full: every record it makes.
        kb->ForgetLinesAsRead();
        std::string error;
        if (!kb->WriteModData(edf, modPathOf(edf), st.EcmPath, boxes, model, &error)) {
            std::fprintf(stderr, "keytool: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    const std::string text = kb->KeyLayoutText(boxes, model);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] == 'X')
            std::printf("%s\n", line.c_str());
        start = end == std::string::npos ? text.size() : end + 2;
    }
    kb->SaveKeyChar();
    const std::string lines = kb->RecordLines();
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    common::IgnoreFileSizeLimitSignal();
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return usage();
    const std::string verb = argv[1];
    if (verb == "table" && argc == 3)
        return table(argv[2]);
    if (verb == "positions" && argc == 4)
        return positions(argv[2], argv[3]);
    if ((verb == "read" || verb == "save") && argc == 5)
        return job(verb == "save", argv[2], argv[3], argv[4]);
    return usage();
}
