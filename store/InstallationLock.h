#pragma once

#include <QString>

#include <memory>

// Tells running copies of the program apart from a restore: every copy that has the store open
// holds a shared lock on the installation folder; replacing the store needs it exclusively.
// The lock is the kernel's (flock) and goes with the process, so a crash leaves none behind.
class InstallationLock {
public:
    enum class Kind { Shared, Exclusive };

    // Never waits: nullptr with error set when the lock is held the other way.
    static std::unique_ptr<InstallationLock> acquire(const QString &appDir, Kind kind, QString *error = nullptr);
    ~InstallationLock();
    InstallationLock(const InstallationLock &) = delete;
    InstallationLock &operator=(const InstallationLock &) = delete;

private:
    explicit InstallationLock(int fd)
        : m_fd(fd)
    {
    }
    int m_fd;
};
