// Site files and site job files: the site file loaded into the network and the
// location trees, the network tree saved and read back (the same tree, and a
// second save gives the same bytes), the counts, and a job file queued on the
// registers and rewritten from the site file. Input: the site file, then the
// job file after a "\n====\n" line.
#include "fuzzcommon.h"

#include "comm/site/sitequeue.h"
#include "comm/site/sitetree.h"

namespace {

using namespace varrow::site;

// The tree as text: each node's level, kind and caption, and what its record says.
QByteArray dump(const SiteTree &tree)
{
    QByteArray out;
    tree.forEach([&out](SiteNode &n) {
        out += QByteArray::number(n.level()) + ' ' + QByteArray::number(int(n.kind)) + ' ' + n.text + '\n';
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const auto p = fuzz::parts(data, 2);
    const std::string siteFile = fuzz::path("site.sgp");
    fuzz::write(siteFile, p[0]);
    const QString site = QString::fromStdString(siteFile);

    SiteTree byLocation;
    LoadSiteTreeByLocation(site, true, 3, byLocation);
    for (int kind = 1; kind <= 6; ++kind) {
        SiteTree t;
        LoadSiteTreeOfKind(site, kind, t);
        (void)CountSiteItems(t, kind);
        (void)ItemCount(site, kind);
    }
    SiteTree tree;
    LoadSiteTree(site, true, 3, tree);
    fuzz::check(fuzz::read(siteFile) == std::string(p[0]), "a load never writes the file");
    if (!tree.empty()) {
        const QByteArray first = dump(tree);
        fuzz::check(SaveSiteTree(site, tree), "the site file is saved");
        const std::string saved = fuzz::read(siteFile);
        fuzz::check(fuzz::read(QFile::encodeName(backupFileName(site)).toStdString()) == std::string(p[0]),
                    "the backup holds the file as it was");
        SiteTree again;
        LoadSiteTree(site, true, 3, again);
        fuzz::check(dump(again) == first, "a saved tree reads back the same");
        fuzz::check(SaveSiteTree(site, again), "the site file is saved again");
        if (std::getenv("FUZZ_SHOW") && fuzz::read(siteFile) != saved)
            std::fprintf(stderr, "first save:\n%s\nsecond save:\n%s\n", saved.c_str(), fuzz::read(siteFile).c_str());
        fuzz::check(fuzz::read(siteFile) == saved, "a second save gives the same bytes");
    }
    if (!p[1].empty()) {
        const std::string jobFile = fuzz::path("jobs.txt");
        fuzz::write(jobFile, p[1]);
        const QString jobs = QString::fromStdString(jobFile);
        AddJobFileToSite(site, jobs);
        UpdateJobFileFromSite(site, jobs);
        SiteTree queued;
        LoadSiteTree(site, true, 3, queued);
        ClearEcrJobs(false, queued);
        (void)ParseComJobLine(fuzz::bytes(p[1].substr(0, p[1].find('\n'))));
    }
    fuzz::clear();
    return 0;
}
