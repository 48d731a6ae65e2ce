/*
 * Snapshots a path's stat data so that Get can compare it before and after computing a value.
 */
#include "platform/kept_while_unchanged.h"

namespace unchanged {

bool FileState::operator==(const FileState& o) const {
    return dev == o.dev && ino == o.ino && mode == o.mode && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
}

bool FileState::Keepable() const {
    if (!S_ISREG(mode) && !S_ISDIR(mode)) return false;
    timespec agora{};
    clock_gettime(CLOCK_REALTIME, &agora);
    // At second 100 the limit is 98: a time of 97 passes, 98 or a future one fails.
    const time_t limite = agora.tv_sec - 2;
    return mtime.tv_sec < limite && ctime.tv_sec < limite;
}

bool ReadFileState(const std::filesystem::path& p, FileState& s) {
    struct stat st;
    // Follows symbolic links, so the state is the target's; on failure `s` stays untouched.
    if (::stat(p.c_str(), &st) != 0) return false;
    s = {st.st_dev, st.st_ino, st.st_mode, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

} // namespace unchanged
