// The switches of the file-fault library linked into a test program: it
// does nothing until a test arms it.
#pragma once

#include <string>

extern "C" {
int filefault_arm(const char* spec);
void filefault_disarm(void);
long filefault_hits(void);
int filefault_fired(void);
const char* filefault_fired_step(void);
}

namespace faults {

// Arms a fault for the life of the object.
class Armed {
public:
    explicit Armed(const std::string& spec) { ok_ = filefault_arm(spec.c_str()) == 0; }
    ~Armed() { filefault_disarm(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

}  // namespace faults
