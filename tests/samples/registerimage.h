// A stand-in for the memory of a classic-series register: it takes the send
// data that the converter makes (the memory-image lines of sub-command 99 and
// the list lines of sub-command 90), stores them as the register would, and
// gives its memory back as the data lines that the register sends on a preset
// receive.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace samples {

// One "#" line of a parameter file.
struct Descriptor {
    int code = 0;
    int address = 0; // low 16 bits of the block's address
    int bank = 0;
    int bytes = 0; // of one record
    int count = 0;
    std::string layout;

    uint32_t start() const { return (uint32_t(bank) << 16) + uint32_t(address); }
};

struct LayoutEntry {
    char letter = 0;
    int count = 0;
    int width = 0;
};

std::vector<Descriptor> readDescriptors(const std::string& pam);
std::vector<LayoutEntry> layoutEntries(const std::string& layout);
const Descriptor* findDescriptor(const std::vector<Descriptor>& table, int code);

// Text lines of a file (CR LF, LF or CR), up to a 0x1A byte.
std::vector<std::string> textLines(const std::string& bytes);

class ClassicRegister {
public:
    ClassicRegister(int model, std::vector<Descriptor> table);

    void loadSendFile(const std::string& bytes);
    void loadListFile(const std::string& bytes);
    // The register's own identification number (record 9901).
    void setIdentification(uint32_t number);

    // Puts to in place of every run of memory holding from (as long as to): bytes a
    // job line cannot carry, as a register's memory may hold them. The number of
    // runs replaced.
    int replaceInMemory(const std::string& from, const std::string& to);

    // The memory of every record block, 16 bytes a line, in address order.
    std::string dataLines() const;

    // Lines of the send data that the register could not place.
    const std::vector<std::string>& refused() const { return refused_; }

private:
    void storeListLine(const Descriptor& dat, const std::string& line, size_t pos, int record);
    void storeLookUpLine(const Descriptor& dat, const std::string& line, int record);
    void storePluLine(const Descriptor& dat, const std::string& line);
    void storeFields(const Descriptor& dat, uint32_t recordStart, char rules,
                     const std::map<size_t, std::string>& values);
    void putBytes(uint32_t address, const std::string& bytes);

    int model_;
    std::vector<Descriptor> table_;
    std::map<uint32_t, uint8_t> memory_;
    std::vector<std::string> refused_;
    std::map<int, int> lookUpCount_;
    std::map<std::string, uint32_t> pluByKey_;
    int pluCount_ = 0;
};

} // namespace samples
