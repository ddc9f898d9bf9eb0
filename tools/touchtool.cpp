// touchtool: the touch-screen editor's state driven from the command line, as
// a test aid over the code the editor runs. Not part of the product.
//
//   touchtool EDF TYPE [ACTION ...]
//
// Opens EDF as orvik does (model from the trailer, parameter file through the
// library's model index), sets up the editor of screen type TYPE (0-8) and runs
// each ACTION in order:
//   cell=C,R  area=C1,R1,C2,R2  size=WH  key=N  caption=HEX  large  page=P
//   table=N  seat=N  group=N  save
// Prints "refused" TAB ACTION for each refused action (a cell outside the
// layout too), then every grid cell as
// its layout-file cell line. Exit 0; 1 with "error" TAB code when the job or
// the editor cannot be set up; 2 on bad arguments.

#include "common/filelayer.h"
#include "app/core/edffile.h"
#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "comm/varrow.h"
#include "editors/touch/core/touchstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: touchtool EDF TYPE [cell=C,R | area=C1,R1,C2,R2 | size=WH | key=N | caption=HEX |"
                         " large | page=P | table=N | seat=N | group=N | save] ...\n");
    return 2;
}

int fail(int code)
{
    std::printf("error\t%d\n", code);
    return 1;
}

bool numbers(const std::string &text, std::vector<int> &out, size_t count)
{
    out.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string part = text.substr(start, comma - start);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 6)
            return false;
        out.push_back(std::stoi(part));
        start = comma + 1;
    }
    return out.size() == count;
}

bool hexBytes(const std::string &hex, std::string &out)
{
    if (hex.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int v = touch::HexValue(std::string_view(hex).substr(i, 2), -1);
        if (v < 0)
            return false;
        out += char(v);
    }
    return true;
}

// True when the selection is the table plan's last cell, which holds the page key.
bool onPageKey(const touch::TouchEditorState &st)
{
    return st.KeySel.single() && st.SelCol == st.Cols && st.SelRow == st.Rows;
}

} // namespace

int main(int argc, char **argv)
{
    common::IgnoreFileSizeLimitSignal();
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return usage();
    std::vector<int> n;
    if (!numbers(argv[2], n, 1) || n[0] > 8)
        return usage();
    const int type = n[0];
    // Check every action before anything is opened.
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        const std::string verb = a.substr(0, eq), value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
        std::string bytes;
        const bool ok = (verb == "cell" && numbers(value, n, 2)) || (verb == "area" && numbers(value, n, 4))
            || (verb == "size" && value.size() == 2 && numbers(value, n, 1)) || (verb == "key" && numbers(value, n, 1))
            || (verb == "caption" && hexBytes(value, bytes)) || (a == "large") || (verb == "page" && numbers(value, n, 1))
            || ((verb == "table" || verb == "seat" || verb == "group") && numbers(value, n, 1)) || (a == "save");
        if (!ok)
            return usage();
    }

    const QString exeDir = QCoreApplication::applicationDirPath();
    const std::string edf = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()).toStdString();
    QDir::setCurrent(exeDir);

    orvik::JobState &st = orvik::jobState();
    st.ProgramDir = QFile::encodeName(exeDir).toStdString() + "/";
    int model = 0;
    if (orvik::ReadEDFStatus(model, edf) != 0 || !QFileInfo::exists(QString::fromStdString(edf)))
        return fail(102);
    char para[4096] = {};
    if (ecr_Get_ParaFileName(model, para, int32_t(sizeof para - 1)) != 0)
        return fail(101);
    st.ModelCode = model;
    st.EdfPath = edf;
    st.EdfList = {{edf, {}}};
    st.DeriveJobPaths(edf);
    st.ParaPath = para;
    if (const int r = orvik::OpenJobTables(); r != 0)
        return fail(r);

    touch::TouchEditorState ed(type);
    if (const int r = ed.Setup(edf); r != 0)
        return fail(r);

    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        const std::string verb = a.substr(0, eq), value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
        bool refused = false;
        if (verb == "cell" || verb == "area") {
            numbers(value, n, verb == "cell" ? 2 : 4);
            if (verb == "cell")
                refused = !ed.SelectCells(n[0], n[1], n[0], n[1]);
            else
                refused = !ed.SelectCells(n[0], n[1], n[2], n[3]);
        } else if (verb == "size") {
            refused = !ed.SizeButton(value[0] - '0', value[1] - '0');
        } else if (verb == "key") {
            numbers(value, n, 1);
            refused = !ed.AssignKey(n[0]);
        } else if (verb == "caption") {
            std::string text;
            hexBytes(value, text);
            refused = ed.NumToPKeyImgDat(ed.SelCol, ed.SelRow) == nullptr;
            if (!refused) {
                int caret = int(text.size());
                bool beeped = false;
                ed.BtnCapEditChange(text.substr(0, size_t(std::max(ed.CaptionLength, 0))), caret, beeped);
            }
        } else if (a == "large") {
            refused = !ed.LargeBtnClick();
        } else if (verb == "page") {
            numbers(value, n, 1);
            refused = n[0] > 7;
            if (!refused) {
                ed.LocationPage = n[0];
                ed.SelectCells(1, 1, 1, 1);
            }
        } else if (verb == "table" || verb == "seat" || verb == "group") {
            refused = onPageKey(ed)
                || (verb == "table" && ed.KeySel.single()
                    && ed.TableRecordOfCell(ed.SelCol, ed.SelRow, ed.LocationPage) > ed.TableRecordsHeld());
            if (!refused) {
                if (verb == "table")
                    ed.TableNumEdtChange(value);
                else if (verb == "seat")
                    ed.SeatNumEdtChange(value);
                else
                    ed.GroupNumEdtChange(value);
            }
        } else if (a == "save") {
            try {
                ed.WriteModData();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s\n", e.what());
                return fail(102);
            }
        }
        if (refused)
            std::printf("refused\t%s\n", a.c_str());
    }
    for (const std::string &line : ed.CellLines())
        std::printf("%s\n", line.c_str());
    return 0;
}
