// The status bar's progress over one File Save: the windows writing their
// edits, the merge of the pending edits into the job, and the windows
// showing the job anew, each a share of one range that only moves forward,
// so that a save of a shop's job shows how far it is the whole way.
#pragma once

#include "app/core/jobstate.h"
#include "app/core/merge.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace job {

class SaveProgress {
public:
    // show: the bar at pos of max (max 0: the bar back at rest).
    explicit SaveProgress(std::function<void(int pos, int max)> show) : show_(std::move(show)), saved_(orvik::jobState().Progress) {}
    ~SaveProgress()
    {
        orvik::jobState().Progress = saved_;
        if (show_)
            show_(0, 0);
    }
    SaveProgress(const SaveProgress &) = delete;
    SaveProgress &operator=(const SaveProgress &) = delete;

    // Window `window` of `windows` starts writing its edits.
    void Writing(int window, int windows) { show(kWrites * (window + 1) / (windows + 1)); }
    // The merge's progress, in its share.
    orvik::MergeProgress Merge()
    {
        orvik::MergeProgress bar;
        auto max = std::make_shared<int>(0);
        bar.setRange = [max](int, int m) { *max = m; };
        bar.setPosition = [this, max](int pos) {
            if (*max > 0)
                show(kWrites + int((long long)(kMerged - kWrites) * std::clamp(pos, 0, *max) / *max));
        };
        return bar;
    }
    // Window `window` of `windows` shows the job anew: what the window tells
    // the job's progress sink (a window reading the job whole) goes into its share.
    void Showing(int window, int windows)
    {
        const int from = kMerged + (kEnd - kMerged) * window / std::max(windows, 1);
        const int to = kMerged + (kEnd - kMerged) * (window + 1) / std::max(windows, 1);
        show(from);
        auto max = std::make_shared<int>(0);
        orvik::ProgressSink &sink = orvik::jobState().Progress;
        sink.setRange = [max](int, int m) { *max = m; };
        sink.setPosition = [this, max, from, to](int pos) {
            if (*max > 0)
                show(from + int((long long)(to - from) * std::clamp(pos, 0, *max) / *max));
        };
    }

private:
    static constexpr int kWrites = 300, kMerged = 700, kEnd = 1000;
    void show(int at)
    {
        if (at <= shown_ || !show_)
            return;
        shown_ = at;
        show_(at, kEnd);
    }
    std::function<void(int, int)> show_;
    orvik::ProgressSink saved_;
    int shown_ = 0;
};

} // namespace job
