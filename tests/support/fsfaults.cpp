#include "support/fsfaults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <cstdarg>
#include <map>

// The stand-ins take the C library's names: linked into the test program (an object library, not
// an archive), they come before the C library's, and each passes on to the next definition, the
// sanitizer's where it has one.

namespace vz::test::faults {

// Never destroyed: the stand-ins still run while the program ends.
FileSystem& fileSystem() {
  static auto* fs = new FileSystem;
  return *fs;
}

FileSystem fuseFatStick() {
  FileSystem fs;
  fs.hardLinks = fs.renameNoReplace = false;
  fs.dropSecondWrites = fs.refuseGrowing = true;
  fs.folderRename = FolderRename::FilesLost;
  return fs;
}

FileSystem smbShare() {
  FileSystem fs;
  fs.readOnlyFlush = false;
  fs.mandatoryLocks = true;
  return fs;
}

std::mutex& callMutex() {
  static std::mutex m;
  return m;
}
std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}
bool& recording() {
  static bool on = false;
  return on;
}
std::function<void(const char* op, const std::string& path)>& callHook() {
  static std::function<void(const char*, const std::string&)> hook;
  return hook;
}

bool endsWith(const std::string& s, const std::string& end) {
  return !end.empty() && s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace vz::test::faults

namespace {

using namespace vz::test::faults;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

std::string pathOf(int fd) {
  char buffer[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

void note(const char* op, const std::string& path, const std::string& to = {}) {
  const std::lock_guard<std::mutex> lock(callMutex());
  calls().push_back({op, path, to});
}

// ---- folder renames

bool nonEmptyFolder(const char* path) {
  struct stat st {};
  return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
         !QDir(QFile::decodeName(path)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// True when the fault was played instead of the rename.
bool playFolderFault(const char* from, const char* to) {
  const FolderRename mode = fileSystem().folderRename;
  if (mode == FolderRename::Real || !nonEmptyFolder(from)) return false;
  if (mode == FolderRename::FilesLost) QDir(QFile::decodeName(from)).removeRecursively();
  QDir().mkdir(QFile::decodeName(to));
  return true;
}

// ---- writes

// Writes through each handle of a journal file, to drop every second one; `counting` while there
// are any, so that other programs' closes take no lock.
std::map<int, int>& writesThrough() {
  static auto* counts = new std::map<int, int>;
  return *counts;
}
std::atomic<bool> counting{false};

bool isJournal(const std::string& path) { return path.find("/.swap-journal") != std::string::npos; }

// Whether a write of `count` bytes at `offset` (< 0: at the end) through fd is refused or lost:
// -2 when it goes on, else what the call returns. Only positioned writes are lost (the swap
// writes its marks so; a test's own copies go through write(2)), but every write counts.
ssize_t shimWrite(int fd, size_t count, off_t offset, bool positioned) {
  const FileSystem& fs = fileSystem();
  if (fs.mandatoryLocks && count > 0) {
    // Another open of the file holding a lock over the range (a lock of fd's own does not count).
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = offset < 0 ? st.st_size : offset;
      fl.l_len = off_t(count);
      if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) {
        errno = EACCES;
        return -1;
      }
    }
  }
  if (!fs.dropSecondWrites && !fs.dropMarks && !fs.refuseGrowing && !fs.refuseNotes) return -2;
  const std::string path = pathOf(fd);
  if (!isJournal(path)) return -2;
  struct stat st {};
  if (fs.refuseGrowing && ::fstat(fd, &st) == 0 && st.st_size > 0 &&
      (offset < 0 || offset + off_t(count) > st.st_size)) {
    errno = EPERM;
    return -1;
  }
  if (fs.refuseNotes && count > 1 && path.find("/.swap-journal.") == std::string::npos) {
    errno = EIO;
    return -1;
  }
  if (!fs.dropSecondWrites && !fs.dropMarks) return -2;
  if (positioned && fs.dropMarks && path.find("/.swap-journal.") == std::string::npos) return ssize_t(count);
  const std::lock_guard<std::mutex> lock(callMutex());
  if (!fs.dropSecondWrites) return -2;
  counting = true;
  if (++writesThrough()[fd] % 2 == 0 && positioned) return ssize_t(count);
  return -2;
}

// ---- names: the open watch and the case-blind stand-in

std::recursive_mutex& watchMutex() {
  static std::recursive_mutex m;
  return m;
}
// The watched folder (no watch while empty) and the opens there under a spelling it does not hold.
std::string& watched() {
  static std::string dir;
  return dir;
}
std::vector<std::string>& strayOpens() {
  static std::vector<std::string> s;
  return s;
}

// The entry of `dir` spelt `name` exactly, else one equal to it without regard to (ASCII) case;
// empty when there is none.
std::string entryOf(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    if (name == e->d_name) {
      found = name;
      break;
    }
    if (found.empty() && ::strcasecmp(name.c_str(), e->d_name) == 0) found = e->d_name;
  }
  ::closedir(d);
  return found;
}

bool below(const std::string& path, const std::string& root) {
  return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

std::string absolute(int dirFd, const char* path) {
  if (path[0] == '/') return path;
  char buffer[4096];
  std::string base;
  if (dirFd == AT_FDCWD) {
    if (::getcwd(buffer, sizeof buffer)) base = buffer;
  } else {
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(dirFd)).c_str(), buffer, sizeof buffer - 1);
    if (n > 0) base.assign(buffer, size_t(n));
  }
  return base + '/' + path;
}

// Each name below the watched folder must be spelt as its folder holds it.
void noteOpen(int dirFd, const char* path) {
  if (!path) return;
  const std::lock_guard<std::recursive_mutex> lock(watchMutex());
  const std::string root = watched();
  if (root.empty()) return;
  const std::string full = absolute(dirFd, path);
  if (!below(full, root)) return;
  std::string dir = root;
  size_t at = root.size() + 1;
  while (at <= full.size()) {
    const size_t end = std::min(full.find('/', at), full.size());
    const std::string part = full.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    const std::string held = entryOf(dir, part);
    if (!held.empty() && held != part) {
      strayOpens().push_back(full + "  (the folder holds " + held + ")");
      return;
    }
    dir += '/' + part;
  }
}

// The path as a case-blind file system finds it: each name below the folder in the spelling held.
std::string blindPath(const char* path) {
  const std::string root = fileSystem().caseBlind;
  if (!path || !below(path, root)) return path ? path : "";
  const std::string full = path;
  std::string out = root;
  size_t at = root.size() + 1;
  while (at <= full.size()) {
    const size_t end = std::min(full.find('/', at), full.size());
    const std::string part = full.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    const std::string held = entryOf(out, part);
    out += '/' + (held.empty() ? part : held);
  }
  return out;
}

thread_local bool inHook = false;

// Opens made while noting one (the folder readings) are not noted again.
void noteOnce(int dirFd, const char* path) {
  inHook = true;
  noteOpen(dirFd, path);
  inHook = false;
}

// ---- the open count

std::mutex& countMutex() {
  static std::mutex m;
  return m;
}
std::string& countedDir() {  // empty: nothing counted; never destroyed, as fileSystem()
  static auto* dir = new std::string;
  return *dir;
}
std::atomic<long> openCount{0};

void countOpen(const char* path, int flags) {
  if (!path || (flags & O_DIRECTORY)) return;  // a listing, which the resolver counts
  const std::lock_guard<std::mutex> lock(countMutex());
  if (!countedDir().empty() && below(path, countedDir())) ++openCount;
}

// ---- FAT's times: two-second steps, the change time no finer

template <typename T>
void coarsen(const char* path, T* out) {
  const std::string& root = fileSystem().coarseTimes;
  if (!path || root.empty() || !below(path, root)) return;
  out->st_mtim.tv_sec &= ~time_t(1);
  out->st_mtim.tv_nsec = 0;
  out->st_ctim = out->st_mtim;
}

mode_t modeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

namespace vz::test::faults {

OpenWatch::OpenWatch(const QString& dir) {
  const std::lock_guard<std::recursive_mutex> lock(watchMutex());
  watched() = QFile::encodeName(QDir::cleanPath(dir)).toStdString();
  strayOpens().clear();
}

OpenWatch::~OpenWatch() {
  const std::lock_guard<std::recursive_mutex> lock(watchMutex());
  watched().clear();
}

QStringList OpenWatch::strays() const {
  const std::lock_guard<std::recursive_mutex> lock(watchMutex());
  QStringList out;
  for (const std::string& s : strayOpens()) out << QString::fromStdString(s);
  out.removeDuplicates();
  return out;
}

OpenCount::OpenCount(const QString& dir) {
  const std::lock_guard<std::mutex> lock(countMutex());
  countedDir() = QFile::encodeName(QDir::cleanPath(dir)).toStdString();
  openCount = 0;
}

OpenCount::~OpenCount() {
  const std::lock_guard<std::mutex> lock(countMutex());
  countedDir().clear();
}

long OpenCount::count() const { return openCount; }

}  // namespace vz::test::faults

extern "C" {

int fsync(int fd) {
  if (recording()) note("fsync", pathOf(fd));
  const FileSystem& fs = fileSystem();
  int err = 0;
  if (fs.folderFlushError != 0 || fs.fileFlushError != 0) {
    struct stat st {};
    err = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? fs.folderFlushError : fs.fileFlushError;
  }
  if (err == 0 && !fs.readOnlyFlush && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) err = EACCES;
  if (err != 0) {
    errno = err;
    return -1;
  }
  static const auto next = real<int (*)(int)>("fsync");
  return next(fd);
}

int fstatfs(int fd, struct statfs* out) noexcept {
  static const auto next = real<int (*)(int, struct statfs*)>("fstatfs");
  const int rc = next(fd, out);
  if (rc == 0 && fileSystem().type != 0)
    out->f_type = fileSystem().type;
  else if (rc == 0 && !fileSystem().readOnlyFlush)
    out->f_type = kSmb2;  // a share that refuses a flush through a read-only handle is an SMB mount
  return rc;
}

int rename(const char* from, const char* to) noexcept {
  if (recording()) note("rename", from, to);
  if (callHook()) callHook()("rename", to);
  if (endsWith(to, fileSystem().refuseRenameTo)) {
    errno = EACCES;
    return -1;
  }
  if (endsWith(to, fileSystem().loseRenameTo)) return ::unlink(from);
  if (playFolderFault(from, to)) return 0;
  static const auto next = real<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept {
  if (!fileSystem().renameNoReplace && flags != 0) {
    errno = EINVAL;
    return -1;
  }
  if (recording()) note("rename", from, to);
  if (fromDir == AT_FDCWD && toDir == AT_FDCWD && playFolderFault(from, to)) return 0;
  static const auto next = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  return next(fromDir, from, toDir, to, flags);
}

int mkdir(const char* path, mode_t mode) noexcept {
  if (endsWith(path, fileSystem().refuseMkdirOf)) {
    errno = EACCES;
    return -1;
  }
  static const auto next = real<int (*)(const char*, mode_t)>("mkdir");
  return next(path, mode);
}

int link(const char* from, const char* to) noexcept {
  if (recording()) note("link", from, to);
  if (!fileSystem().hardLinks) {
    errno = EPERM;
    return -1;
  }
  static const auto next = real<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (!fileSystem().locks && cmd == F_OFD_SETLK) {
    errno = ENOLCK;
    return -1;
  }
  if (cmd == F_OFD_SETLK && callHook()) callHook()("lock", pathOf(fd));
  static const auto next = real<int (*)(int, int, ...)>("fcntl");
  return next(fd, cmd, arg);
}

int unlink(const char* path) noexcept {
  if (recording()) note("unlink", path);
  static const auto next = real<int (*)(const char*)>("unlink");
  return next(path);
}

int rmdir(const char* path) noexcept {
  if (recording()) note("rmdir", path);
  static const auto next = real<int (*)(const char*)>("rmdir");
  return next(path);
}

int unlinkat(int dir, const char* name, int flags) noexcept {
  if (recording()) note(flags & AT_REMOVEDIR ? "rmdir" : "unlink", pathOf(dir) + "/" + name);
  static const auto next = real<int (*)(int, const char*, int)>("unlinkat");
  return next(dir, name, flags);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (recording() && count == 1 && offset == 0)
    note("mark", pathOf(fd), std::string(static_cast<const char*>(buffer), 1));
  if (const ssize_t shimmed = shimWrite(fd, count, offset, true); shimmed != -2) return shimmed;
  static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  const FileSystem& fs = fileSystem();
  if (fs.mandatoryLocks || fs.dropSecondWrites || fs.dropMarks || fs.refuseGrowing || fs.refuseNotes) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0)
      if (const ssize_t shimmed = shimWrite(fd, count, (::fcntl(fd, F_GETFL) & O_APPEND) ? -1 : at, false);
          shimmed != -2)
        return shimmed;
  }
  static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, buffer, count);
}

int close(int fd) {
  if (counting) {
    const std::lock_guard<std::mutex> lock(callMutex());
    writesThrough().erase(fd);
    counting = !writesThrough().empty();
  }
  static const auto next = real<int (*)(int)>("close");
  return next(fd);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  static const auto next = real<int (*)(const char*, int, ...)>("open");
  const int fd = next(path, flags, mode);
  if (fd >= 0 && !inHook) noteOnce(AT_FDCWD, path);
  if (fd >= 0) countOpen(path, flags);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  static const auto next = real<int (*)(const char*, int, ...)>("open64");
  const int fd = next(path, flags, mode);
  if (fd >= 0 && !inHook) noteOnce(AT_FDCWD, path);
  if (fd >= 0) countOpen(path, flags);
  return fd;
}

int openat(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (callHook()) callHook()("openat", pathOf(dirFd) + "/" + path);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat");
  const int fd = next(dirFd, path, flags, mode);
  if (fd >= 0 && !inHook) noteOnce(dirFd, path);
  if (fd >= 0) countOpen(path, flags);
  return fd;
}

int openat64(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat64");
  const int fd = next(dirFd, path, flags, mode);
  if (fd >= 0 && !inHook) noteOnce(dirFd, path);
  if (fd >= 0) countOpen(path, flags);
  return fd;
}

// The case-blind stand-in's answers: whether a name exists, asked in any spelling.
int statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* out) noexcept {
  static const auto next = real<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
  if (fileSystem().caseBlind.empty() || path[0] != '/') return next(dirFd, path, flags, mask, out);
  return next(dirFd, blindPath(path).c_str(), flags, mask, out);
}

int stat64(const char* path, struct stat64* out) noexcept {
  static const auto next = real<int (*)(const char*, struct stat64*)>("stat64");
  const int rc = next(fileSystem().caseBlind.empty() ? path : blindPath(path).c_str(), out);
  if (rc == 0) coarsen(path, out);
  return rc;
}

// The file resolver's stat of a folder: FAT's times only.
int stat(const char* path, struct stat* out) noexcept {
  static const auto next = real<int (*)(const char*, struct stat*)>("stat");
  const int rc = next(path, out);
  if (rc == 0) coarsen(path, out);
  return rc;
}

int access(const char* path, int mode) noexcept {
  static const auto next = real<int (*)(const char*, int)>("access");
  return next(fileSystem().caseBlind.empty() ? path : blindPath(path).c_str(), mode);
}

}  // extern "C"
