// The job images of a site run kept up to date one job at a time: every node counts
// its children still to run and failed, so the change of one job reaches its register
// and the register's ancestors, in both views, without a walk over the whole trees.
#pragma once

#include "comm/site/sitetree.h"

#include <unordered_map>

namespace varrow::site {

class JobImageTracker {
public:
    // Gives both views their roll-up images (as CopyTreeImages does) and counts them.
    // The trees stay in place and change their images only through setJobImage.
    void attach(SiteTree &networkView, SiteTree &locationView);
    // Job k of a network-view register shows image: the location view's copy of the
    // register shows it too, and the roll-up images of both registers and of their
    // ancestors follow. True when an image changed.
    bool setJobImage(SiteNode &ecr, size_t k, int image);

private:
    struct Counts {
        int pending = 0;  // children with nothing to show yet (still to run)
        int failed = 0;
        int count = 0;
        int value = 0;    // the node's roll-up: 0 nothing to show, 3 all done, 4 some failed
    };
    int countNode(SiteNode &node);
    void childChanged(SiteNode &node, int before, int after);

    std::unordered_map<const SiteNode *, Counts> counts_;
    std::unordered_map<const TECRData *, SiteNode *> located_;
};

} // namespace varrow::site
