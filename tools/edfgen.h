// Test-data generator: job files of any size for a model's parameter file, and
// pending-edit files to merge into them. Part of the tests, not of the product.
#pragma once

#include <cstdint>
#include <string>

namespace jobgen {

struct EdfSpec {
    std::string paraPath;    // the model's parameter file (descriptors drive the records)
    int model = 0;           // trailer model code; 200..399 writes PLUs as 9010, else 9001
    int pluCount = 1000;     // PLU records
    int pluStep = 10;        // PLU codes are step, 2*step, ... (gaps for inserts); a smaller
                             // step where the count would make codes wider than their field
    int recordsPerCode = 5;  // records of every other descriptor
    bool kanjiNames = false; // PLU names of three kanji (register codes of the kanji table) and the number
};

// Writes the job file; returns the number of record lines, -1 on failure
// (also for more PLUs than the model's PLU codes can number).
long GenerateEdf(const std::string &edfPath, const EdfSpec &spec);

// The most PLUs a generated job of that model can hold with codes that fit the
// register's PLU code field (each code at least one apart); -1 without a
// parameter file.
long MaxPluCount(const EdfSpec &spec);

// The PLU code of PLU number n (1-based) as the generator writes it.
std::string PluCode(const EdfSpec &spec, long n);

struct ModSpec {
    int lines = 10000;       // total lines
    int replacePercent = 60; // changes of existing PLUs
    int insertPercent = 30;  // new PLUs between the existing ones
    // the rest: deletions of existing PLUs
    uint32_t seed = 1;
};

// Writes a pending-edit file of PLU edits for a job made by GenerateEdf.
long GenerateMod(const std::string &modPath, const EdfSpec &edf, const ModSpec &spec);

} // namespace jobgen
