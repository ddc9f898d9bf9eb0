/*
 * Keeps the status images of two site trees in step with their jobs. attach sets the first images,
 * maps each register record to its location-view node and counts the nodes from the leaves up.
 * setJobImage then changes one job in both views, and childChanged carries a changed roll-up value
 * from node to parent. attach must run first, and again once nodes are replaced, because both maps
 * hold node addresses.
 */
#include "comm/site/jobimages.h"

#include "comm/site/treeops.h"

namespace varrow::site {

namespace {

int jobValue(int image) { return image == ImgJobDone ? 3 : image == ImgJobFailed ? 4 : 0; }

int groupBase(const SiteNode &node) { return node.kind == NodeKind::Location ? ImgLocation : ImgNet; }

} // namespace

void JobImageTracker::attach(SiteTree &networkView, SiteTree &locationView)
{
    counts_.clear();
    located_.clear();
    CopyTreeImages(networkView, locationView);
    locationView.forEach([this](SiteNode &n) {
        if (n.kind == NodeKind::Register && n.ecr)
            located_.emplace(n.ecr.get(), &n);
    });
    for (SiteTree *tree : {&networkView, &locationView})
        for (auto &root : tree->roots)
            countNode(*root);
}

// A node with job marks counts those and not its children. Values 3, 4, 3 roll up to 4; one 0
// among them, or no child, gives 0.
int JobImageTracker::countNode(SiteNode &node)
{
    if (node.kind == NodeKind::Job)
        return jobValue(node.image);
    Counts c;
    const auto add = [&c](int value) {
        ++c.count;
        c.pending += value == 0;
        c.failed += value == 4;
    };
    if (!node.jobs.empty()) {
        for (const JobMark &job : node.jobs)
            add(jobValue(job.image));
    } else {
        for (auto &child : node.children)
            add(countNode(*child));
    }
    c.value = c.count == 0 || c.pending > 0 ? 0 : c.failed > 0 ? 4 : 3;
    counts_[&node] = c;
    // Every node, also those behind a sibling still to run (which the walk of
    // CopyTreeImages leaves as they were).
    SetJobStatusImage(node, c.value, ImgSite, groupBase(node), ImgEcr);
    return c.value;
}

// Adjusts the counters by the difference. With three children, one pending and one failed, the
// pending one going from 0 to 3 leaves none pending, and the value becomes 4. An unchanged value
// ends the climb.
void JobImageTracker::childChanged(SiteNode &node, int before, int after)
{
    const auto found = counts_.find(&node);
    if (found == counts_.end())
        return;
    Counts &c = found->second;
    c.pending += (after == 0) - (before == 0);
    c.failed += (after == 4) - (before == 4);
    const int was = c.value;
    c.value = c.count == 0 || c.pending > 0 ? 0 : c.failed > 0 ? 4 : 3;
    SetJobStatusImage(node, c.value, ImgSite, groupBase(node), ImgEcr);
    if (c.value != was && node.parent)
        childChanged(*node.parent, was, c.value);
}

bool JobImageTracker::setJobImage(SiteNode &ecr, size_t k, int image)
{
    if (k >= ecr.jobs.size())
        return false;
    SiteNode *other = nullptr;
    if (ecr.ecr) {
        const auto found = located_.find(ecr.ecr.get());
        if (found != located_.end() && k < found->second->jobs.size())
            other = found->second;
    }
    bool changed = false;
    for (SiteNode *node : {&ecr, other}) {
        if (!node)
            continue;
        JobMark &job = node->jobs[k];
        const int before = jobValue(job.image);
        if (job.image == image && job.selectedImage == image)
            continue;
        job.image = uint8_t(image);
        job.selectedImage = uint8_t(image);
        changed = true;
        // Images with the same job value leave the counters alone.
        if (jobValue(image) != before)
            childChanged(*node, before, jobValue(image));
    }
    return changed;
}

} // namespace varrow::site
