// The model index "para/para.idx": model entries (parameter and initial data
// files), numbered texts and the lines of the model tree. Every lookup gives a
// value or a message, the tree stays within its bounds and every parent comes
// before its child.
#include "fuzzcommon.h"

#include "comm/modelindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    using namespace varrow;
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    QDir(fuzz::scratch().path()).mkpath(QStringLiteral("para"));
    fuzz::write(fuzz::path("para/para.idx"), data);
    // The files the sample entries name, so that lookups also reach the found case.
    fuzz::write(fuzz::path("para/ORV150.PAM"), "%1001,0\r\n");
    fuzz::write(fuzz::path("para/P150.PAR"), "%1001,0\r\n");

    const ModelIndex index(fuzz::scratch().path());
    for (int code : {0, 1, 101, 150, 200, 203, 210, 9999, -1}) {
        (void)index.findParaFile(code);
        (void)index.findInitDataFile(code);
        (void)index.findIndexText(code);
    }
    // The model codes the input names itself.
    for (size_t at = data.find('#'); at != std::string_view::npos && at + 1 < data.size(); at = data.find('#', at + 1)) {
        const int code = readDecimal(fuzz::bytes(data.substr(at + 1, 4)), -1);
        (void)index.findParaFile(code);
        (void)index.findInitDataFile(code);
    }
    const std::vector<ModelRecord> records = index.modelRecords();
    fuzz::check(records.size() <= size_t(kMaxModelRecords), "at most 512 tree records");
    for (const ModelRecord &r : records)
        fuzz::check(r.depth >= 1 && r.nodeText.size() <= kMaxNodeText, "a shown record has a depth and a short text");
    const std::vector<int> parents = modelTreeParents(records);
    fuzz::check(parents.size() == records.size(), "one parent per record");
    for (size_t i = 0; i < parents.size(); ++i)
        fuzz::check(parents[i] >= -1 && parents[i] < int(i), "a parent comes before its child");
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string_view::npos)
            end = data.size();
        const ModelRecord r = index.adjReadStr(fuzz::bytes(data.substr(start, end - start)));
        fuzz::check(r.nodeText.size() <= kMaxNodeText, "a node text is cut to 128 characters");
        start = end + 1;
    }
    fuzz::clear();
    return 0;
}
