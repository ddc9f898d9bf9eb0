/*
 * Runs the loading steps of a job in a fixed order and stops loading at the first one that returns
 * non-zero, whose code is handed back. Later steps read what earlier ones left in jobState() and
 * jobTables().
 */
#include "jobopen.h"

#include "jobstate.h"
#include "jobtables.h"

#include "common/services.h"

#include <exception>

namespace orvik {

namespace {

int paraInt(int number)
{
    const auto v = common::DecimalValue(GetParaText(number));
    return v ? *v : 0;
}

// The kanji name columns belong to the job: a classic job has none.
void loadCharMaps()
{
    JobState &st = jobState();
    LoadJobCharMaps();
    st.Option1360 = 0;
    st.Option1361 = 0;
    if (st.KanjiMode != 1)
        return;
    st.Option1360 = paraInt(1360);
    st.Option1361 = paraInt(1361);
}

} // namespace

int OpenJobTables()
{
    JobState &st = jobState();
    int r = LoadJobParaTable();
    if (r == 0)
        loadCharMaps();
    if (r == 0)
        r = MakeJobPluParaList();
    if (r == 0)
        r = MakeJobPunctuationList();
    // Runs after a failed step too, so no earlier job's lists stay behind.
    jobTables().Lists.Free();
    // Set before MakeJobDataLists, which copies it into its options.
    st.PluGFieldUsed = r == 0 && GetParaText(1421) == "1";
    if (r == 0) {
        try {
            MakeJobDataLists();
        } catch (const std::exception &) {
            r = 102;
        }
    }
    return r;
}

} // namespace orvik
