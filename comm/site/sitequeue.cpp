/*
 * Changes, counts and exchanges the job lines that a site file holds for its registers. The
 * functions that take a path load the site file into a SiteTree, work on the Jobs of its register
 * nodes and, ItemCount apart, save it through SaveSiteTree. A load that gives no tree ends them
 * early with nothing written. Job files are read line by line, with findRegister leading from a
 * line's three IDs to the register whose queue it concerns.
 */
#include "comm/site/sitequeue.h"

#include "comm/site/siteini.h"
#include "comm/varrow.h"
#include "common/filelayer.h"

#include <QFileInfo>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace varrow::site {

void AddJobToEcrs(bool checkedOnly, SiteTree &tree, const QByteArray &jobLine)
{
    tree.forEach([&](SiteNode &node) {
        if (node.kind == NodeKind::Register && node.ecr && (!checkedOnly || node.ecr->Checked))
            node.ecr->Jobs.append(jobLine);
    });
}

// checkedOnly limits only the queues: each network's ErrorStatus goes back to "0" either way.
void ClearEcrJobs(bool checkedOnly, SiteTree &tree)
{
    tree.forEach([&](SiteNode &node) {
        if (node.kind == NodeKind::Network && node.net)
            node.net->ErrorStatus = "0";
        if (node.kind == NodeKind::Register && node.ecr && (!checkedOnly || node.ecr->Checked))
            node.ecr->Jobs.clear();
    });
}

int CountSiteItems(const SiteTree &tree, int kind)
{
    switch (kind) {
    case 0: return tree.countOf(NodeKind::Site);
    case 1: return tree.countOf(NodeKind::Network);
    case 2: {
        int n = 0;
        // Location lines are counted from the list each site holds, not as nodes of the tree.
        for (const auto &root : tree.roots)
            n += root->site ? int(root->site->Locations.size()) : 0;
        return n;
    }
    case 3: return tree.countOf(NodeKind::Register);
    case 4: {
        // The registers' job lines, whether or not the tree was read with a node for each.
        int n = 0;
        tree.forEach([&n](SiteNode &node) {
            if (node.kind == NodeKind::Register && node.ecr)
                n += int(node.ecr->Jobs.size());
        });
        return n;
    }
    default: return 0;
    }
}

namespace {

bool isFile(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool readBytes(const QString &path, QByteArray &text)
{
    std::string data;
    if (!common::ReadFileBytes(path, data))
        return false;
    text = QByteArray::fromStdString(data);
    return true;
}

bool holdsLineBreak(const QByteArray &value) { return value.contains('\r') || value.contains('\n'); }

bool letterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A job file line read by the table of its fields.
struct JobFileLine {
    int32_t siteID = 1, netID = 1, ecrID = 1;
    TComJob job;
};

// False when the line is too short or its command field empty.
bool readJobFileLine(const QByteArray &line, JobFileLine &out)
{
    const ByteList f = splitCommaText(line);
    // Eleven fields make f[10] readable, and a command field that is not empty makes its first
    // byte readable; further fields are ignored.
    if (f.size() < 11 || f[3].isEmpty())
        return false;
    out.siteID = numberOr(f[0], 1);
    out.netID = numberOr(f[1], 1);
    out.ecrID = numberOr(f[2], 1);
    out.job.Cmd = f[3][0];
    out.job.Sub = numberOr(f[4], 0);
    out.job.Text = f[5];
    out.job.FileName = f[6];
    out.job.Status = numberOr(f[7], -1);
    out.job.Caption = f[8];
    out.job.Append = numberOr(f[9], 0);
    out.job.Header = numberOr(f[10], 0);
    return true;
}

QByteArray joinLines(const std::vector<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

} // namespace

// The node given back belongs to the tree and has its ecr set, so callers use that without a
// check. The search ends at the first site and network with the ID; a second one with the same ID
// is not looked at.
SiteNode *findRegister(const SiteTree &tree, int32_t siteID, int32_t netID, int32_t ecrID)
{
    if (siteID < 0 || netID < 0 || ecrID < 0)
        return nullptr;
    for (const auto &site : tree.roots) {
        if (!site->site || site->site->ID != siteID)
            continue;
        for (const auto &net : site->children) {
            if (!net->net || net->net->ID != netID)
                continue;
            for (const auto &ecr : net->children)
                if (ecr->ecr && ecr->ecr->ID == ecrID)
                    return ecr.get();
            return nullptr;
        }
        return nullptr;
    }
    return nullptr;
}

int32_t ComJobDataSet(const QString &siteFile, const JobRequest &request)
{
    if (!isFile(siteFile))
        return VARROW_FILE_MISSING;
    QByteArray current;
    // A load without a tree returns VARROW_OK further down, so a file that is no site file has to
    // be turned away here. The tree is made from these same bytes, so check and load see one state
    // of the file.
    if (!readBytes(siteFile, current) || !SiteIni(current).hasSection("SiteGroup"))
        return VARROW_SGP_FILE;
    // Nothing stored may add a field, a key or a line to the site file.
    if (request.command.isEmpty() || !letterOrDigit(request.command[0]))
        return VARROW_SGP_FILE;
    if (holdsLineBreak(request.text) || holdsLineBreak(request.fileName) || holdsLineBreak(request.caption))
        return VARROW_SGP_FILE;
    SiteTree tree;
    if (!LoadSiteTreeFromText(current, false, 3, false, tree))
        return VARROW_OK;
    TComJob job;
    job.Cmd = request.command[0];
    job.Sub = request.sub;
    job.Text = request.text;
    job.FileName = request.fileName;
    // Marks the job as not yet run: a site run passes over a job whose status is 0.
    job.Status = -1;
    job.Caption = request.caption;
    job.Append = request.append;
    job.Header = request.header;
    AddJobToEcrs(true, tree, FormatComJobLine(job));
    return SaveSiteTree(siteFile, tree) ? VARROW_OK : VARROW_SGP_FILE;
}

int32_t ComJobDataClear(const QString &siteFile)
{
    if (!isFile(siteFile))
        return VARROW_FILE_MISSING;
    SiteTree tree;
    if (!LoadSiteTree(siteFile, false, 3, tree))
        return VARROW_OK;
    ClearEcrJobs(false, tree);
    return SaveSiteTree(siteFile, tree) ? VARROW_OK : VARROW_SGP_FILE;
}

int32_t ItemCount(const QString &siteFile, int kind)
{
    if (!isFile(siteFile))
        return 0;
    SiteTree tree;
    if (!LoadSiteTree(siteFile, false, 3, tree))
        return 0;
    return CountSiteItems(tree, kind);
}

int32_t AddJobFileToSite(const QString &siteFile, const QString &jobFile)
{
    SiteTree tree;
    if (!LoadSiteTree(siteFile, false, 3, tree))
        return VARROW_OK;
    std::vector<std::string> lines;
    common::ReadTextLines(jobFile, lines);
    for (const std::string &text : lines) {
        JobFileLine line;
        // A line that cannot be read, or whose IDs name no register, is passed over; the others
        // are still queued.
        if (!readJobFileLine(QByteArray::fromStdString(text), line))
            continue;
        // The line "1,2,5,S,90,,a.dat,-1,,0,0" finds register 5 of network 2 at site 1 and queues
        // job S with sub-code 90 and file a.dat behind the jobs already there.
        if (SiteNode *ecr = findRegister(tree, line.siteID, line.netID, line.ecrID))
            ecr->ecr->Jobs.append(FormatComJobLine(line.job));
    }
    return SaveSiteTree(siteFile, tree) ? VARROW_OK : VARROW_SGP_FILE;
}

int32_t UpdateJobFileFromSite(const QString &siteFile, const QString &jobFile)
{
    SiteTree tree;
    if (!LoadSiteTree(siteFile, false, 3, tree))
        return VARROW_OK;
    std::vector<std::string> lines;
    common::ReadTextLines(jobFile, lines);
    std::vector<QByteArray> out;
    out.reserve(lines.size());
    // Each queued line answers one line of the job file: a register given two jobs of
    // one letter and sub-code (two receives into two files) gets each its own status.
    std::map<const SiteNode *, std::set<qsizetype>> answered;
    for (const std::string &text : lines) {
        const QByteArray raw = QByteArray::fromStdString(text);
        JobFileLine line;
        const SiteNode *ecr = readJobFileLine(raw, line) ? findRegister(tree, line.siteID, line.netID, line.ecrID) : nullptr;
        const QByteArray letter(1, line.job.Cmd);
        const QByteArray sub = QByteArray::number(line.job.Sub);
        QByteArray written = raw;
        if (ecr) {
            std::set<qsizetype> &taken = answered[ecr];
            qsizetype found = -1;
            // The first pass wants the same file name too; the second takes a job with just the
            // same letter and sub-code. With W,1 queued for a.dat and then for b.dat, the line for
            // b.dat takes position 1, not 0. Once found is set, the inner loop's condition keeps
            // the second pass from changing it.
            for (const bool sameFile : {true, false}) {
                for (qsizetype k = 0; k < qsizetype(ecr->ecr->Jobs.size()) && found < 0; ++k) {
                    const ByteList f = splitCommaText(ecr->ecr->Jobs[k]);
                    if (!taken.count(k) && f.size() >= 4 && f[0] == letter && f[1] == sub
                        && (!sameFile || f[3] == line.job.FileName))
                        found = k;
                }
            }
            // The three IDs go back in front, as a queued line starts at the command. Its position
            // is noted so that no later line gets the same job.
            if (found >= 0) {
                taken.insert(found);
                written = QByteArray::number(line.siteID) + ',' + QByteArray::number(line.netID) + ','
                    + QByteArray::number(line.ecrID) + ',' + ecr->ecr->Jobs[found];
            }
        }
        // One line goes out for each line read, in the same order, whether or not a job was found
        // for it.
        out.push_back(written);
    }
    // Comes before the job file is replaced, so a failure here leaves that file untouched.
    if (!SaveSiteTree(siteFile, tree))
        return VARROW_SGP_FILE;
    const QByteArray text = joinLines(out);
    if (!common::ReplaceFileAtomic(jobFile, std::string_view(text.constData(), size_t(text.size()))))
        return VARROW_SGP_FILE;
    return VARROW_OK;
}

} // namespace varrow::site
