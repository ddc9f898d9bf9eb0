// File modes as an ordinary user sees them. Root reads and writes every file,
// so a test that needs a file it may not read or a folder it may not write
// runs that step as the user "nobody" for a while (effective ids only, so the
// test can become root again), or runs a child process as that user.
#pragma once

#include <QProcess>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace testing_support {

constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// True when file modes bind this process (it is not root).
inline bool modesApply() { return ::geteuid() != 0; }

// While it lives, the process acts as another user (by default "nobody";
// always of the group kOtherGroup) when it is root. ok() is false when that
// was not possible (the step cannot be tested).
class AsOtherUser {
public:
    explicit AsOtherUser(uid_t user = kOtherUser)
    {
        if (modesApply()) {
            ok_ = true;
            return;
        }
        if (::setegid(kOtherGroup) == 0 && ::seteuid(user) == 0) {
            switched_ = true;
            ok_ = true;
        } else {
            (void)::setegid(0);
        }
    }
    ~AsOtherUser()
    {
        if (switched_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    AsOtherUser(const AsOtherUser &) = delete;
    AsOtherUser &operator=(const AsOtherUser &) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    bool switched_ = false;
};

// A child process started by p runs as another user when this process is root.
inline void runChildAsOtherUser(QProcess &p)
{
    if (modesApply())
        return;
    p.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(127);
    });
}

} // namespace testing_support
