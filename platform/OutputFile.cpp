#include "platform/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

namespace {

// Named temporary files to remove when the process is interrupted. Fixed storage, so
// that the signal handler touches nothing but these bytes and unlink().
constexpr int kCleanupSlots = 16;
struct TCleanupSlot {
  std::atomic<bool> Used{false};
  char Path[PATH_MAX] = {};
};
TCleanupSlot gCleanup[kCleanupSlots];
std::atomic<bool> gAllowUnnamed{true};
struct sigaction gPreviousInt, gPreviousTerm;

void OnInterrupt(int signo) {
  for (TCleanupSlot& s : gCleanup)
    if (s.Used.load()) unlink(s.Path);
  // Then whatever the signal did before: the default ends the process.
  sigaction(signo, signo == SIGINT ? &gPreviousInt : &gPreviousTerm, nullptr);
  raise(signo);
}

int TakeSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  // The handler reads a slot only once Used is set, after its path is complete.
  static std::mutex claim;
  std::lock_guard<std::mutex> lock(claim);
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (gCleanup[i].Used.load()) continue;
    std::memcpy(gCleanup[i].Path, path.c_str(), path.size() + 1);
    gCleanup[i].Used.store(true);
    return i;
  }
  return -1;
}

void ReleaseSlot(int& slot) {
  if (slot >= 0) gCleanup[slot].Used.store(false);
  slot = -1;
}

std::string Reason(int err) { return std::strerror(err); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the path it finally names (which need not
// exist). False with errno set (ELOOP for a cycle).
bool FollowLinks(std::string path, std::string& out) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = path;
      return true;
    }
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), buf.data(), PATH_MAX);
    if (n < 0) return false;
    std::string link(buf.data(), static_cast<size_t>(n));
    path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

bool WriteAll(int fd, const char* data, size_t size, int& err) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Buffered writes to the descriptor; the first failure is kept and ends writing.
class TOutputFile::TBuffer : public std::streambuf {
 public:
  explicit TBuffer(int fd) : FFd(fd), FData(1 << 16) { setp(FData.data(), FData.data() + FData.size()); }
  int Error() const { return FError; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > static_cast<std::streamsize>(FData.size())) {
      if (!Drain() || !WriteAll(FFd, s, static_cast<size_t>(n), FError)) return 0;
      return n;
    }
    return std::streambuf::xsputn(s, n);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    if (FError) return false;
    const size_t n = static_cast<size_t>(pptr() - pbase());
    setp(FData.data(), FData.data() + FData.size());
    return WriteAll(FFd, FData.data(), n, FError);
  }

  int FFd;
  std::vector<char> FData;
  int FError = 0;
};

TOutputFile::~TOutputFile() { Abort(); }

std::streambuf& TOutputFile::Buffer() { return *FBuffer; }

bool TOutputFile::Open(const std::string& path, std::string& error) {
  Abort();
  if (path.empty()) {
    error = "no file name";
    return false;
  }
  // The kernel follows links itself, /proc's links to pipes and terminals included
  // (-o /dev/stdout); their text is followed by hand only when it names nothing yet.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      error = "cannot write " + path + ": " + Reason(errno);
      return false;
    }
    if (!FollowLinks(path, FTarget)) {
      error = "cannot follow the link " + path + ": " + Reason(errno);
      return false;
    }
    mode_t mask = umask(0);
    umask(mask);
    return OpenTemporary(0666 & ~mask, nullptr, error);
  }
  FTarget = path;
  if (S_ISREG(st.st_mode)) {
    // A regular file is replaced where it really is, beside its final name.
    std::vector<char> real(PATH_MAX + 1);
    if (realpath(path.c_str(), real.data())) FTarget = real.data();
    if (access(FTarget.c_str(), W_OK) != 0) {
      error = "cannot write " + FTarget + ": " + Reason(errno);
      return false;
    }
  }
  if (S_ISREG(st.st_mode)) return OpenTemporary(st.st_mode & 0777, &st, error);
  if (S_ISDIR(st.st_mode)) {
    error = FTarget + " is a folder";
    return false;
  }
  if (S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode)) {
    error = FTarget + (S_ISSOCK(st.st_mode) ? " is a socket" : " is a block device") + "; a PDF is not written there";
    return false;
  }
  // A character device or a FIFO: no rename is possible, the bytes go straight in.
  FFd = open(FTarget.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (FFd < 0) {
    error = "cannot write " + FTarget + ": " + Reason(errno);
    return false;
  }
  FKind = TKind::Direct;
  FBuffer = new TBuffer(FFd);
  return true;
}

void TOutputFile::OpenDescriptor(int fd, const std::string& name) {
  Abort();
  FTarget = name;
  FFd = fd;
  FOwnsFd = false;
  FKind = TKind::Direct;
  FBuffer = new TBuffer(FFd);
}

bool TOutputFile::OpenTemporary(mode_t mode, const struct stat* replaced, std::string& error) {
  const std::string folder = FolderOf(FTarget);
#ifdef O_TMPFILE
  int unnamedErr = 0;
  // An unnamed file is given its name through /proc; without /proc it could not be.
  static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
  if (gAllowUnnamed.load() && procMounted) {
    FFd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (FFd < 0) unnamedErr = errno;
  }
  FUnnamed = FFd >= 0;
  if (FFd < 0 && (unnamedErr == ENOENT || unnamedErr == ENOTDIR || unnamedErr == EACCES || unnamedErr == EROFS ||
                  unnamedErr == ENOSPC || unnamedErr == EDQUOT)) {
    // Not a lack of support: the folder cannot take a file at all.
    error = "cannot create a file in " + folder + ": " + Reason(unnamedErr);
    return false;
  }
#endif
  if (FFd < 0) {
    InstallOutputCleanupHandlers();
    std::string name = folder + "/." + NameOf(FTarget) + ".XXXXXX";
    FFd = mkostemp(name.data(), O_CLOEXEC);
    if (FFd < 0) {
      error = "cannot create a file in " + folder + ": " + Reason(errno);
      return false;
    }
    FTempPath = name;
    FSlot = TakeSlot(FTempPath);
    fchmod(FFd, mode);
  }
  if (replaced) {
    // Keep the replaced file's owner where allowed (root replacing another user's file);
    // a failure leaves the new file with the writer's owner.
    if (fchown(FFd, replaced->st_uid, replaced->st_gid) != 0)
      (void)!fchown(FFd, static_cast<uid_t>(-1), replaced->st_gid);
    fchmod(FFd, mode);  // a change of owner may have cleared bits
  }
  FKind = TKind::Temporary;
  FBuffer = new TBuffer(FFd);
  return true;
}

bool TOutputFile::LinkIntoPlace(std::string& error) {
  const std::string folder = FolderOf(FTarget);
  if (FUnnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(FFd);
    // A new file is linked under its name directly; an existing one is replaced by a
    // rename from a linked temporary name.
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FTarget.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) {
      error = "cannot write " + FTarget + ": " + Reason(errno);
      return false;
    }
    InstallOutputCleanupHandlers();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name =
          folder + "/." + NameOf(FTarget) + "." + std::to_string(getpid()) + "." + std::to_string(attempt);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        FTempPath = name;
        FSlot = TakeSlot(FTempPath);
        break;
      }
      if (errno != EEXIST) {
        error = "cannot write " + FTarget + ": " + Reason(errno);
        return false;
      }
    }
    if (FTempPath.empty()) {
      error = "cannot write " + FTarget + ": " + Reason(EEXIST);
      return false;
    }
  }
  if (rename(FTempPath.c_str(), FTarget.c_str()) != 0) {
    error = "cannot write " + FTarget + ": " + Reason(errno);
    return false;
  }
  ReleaseSlot(FSlot);
  FTempPath.clear();
  return true;
}

bool TOutputFile::Commit(std::string& error) {
  if (FKind == TKind::None) {
    error = "no file is open";
    return false;
  }
  bool ok = FBuffer->pubsync() == 0;
  if (!ok) error = "cannot write " + FTarget + ": " + Reason(FBuffer->Error() ? FBuffer->Error() : EIO);
  if (ok && FKind == TKind::Temporary) {
    if (fsync(FFd) != 0) {
      error = "cannot write " + FTarget + ": " + Reason(errno);
      ok = false;
    }
    if (ok) ok = LinkIntoPlace(error);
    if (ok) {
      // The new name is on disk too.
      const int dir = open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        fsync(dir);
        close(dir);
      }
    }
  }
  if (ok) {
    const int fd = FFd;
    FFd = -1;
    if (FOwnsFd && close(fd) != 0 && FKind == TKind::Direct) {
      error = "cannot write " + FTarget + ": " + Reason(errno);
      ok = false;
    }
    delete FBuffer;
    FBuffer = nullptr;
    FKind = TKind::None;
    return ok;
  }
  Abort();
  return false;
}

void TOutputFile::Abort() {
  if (!FTempPath.empty()) {
    unlink(FTempPath.c_str());
    FTempPath.clear();
  }
  ReleaseSlot(FSlot);
  if (FFd >= 0 && FOwnsFd) close(FFd);
  FFd = -1;
  FOwnsFd = true;
  delete FBuffer;
  FBuffer = nullptr;
  FKind = TKind::None;
  FUnnamed = false;
}

void TOutputFile::AllowUnnamedTemporaryFiles(bool allow) { gAllowUnnamed.store(allow); }

void InstallOutputCleanupHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, &gPreviousInt);
    sigaction(SIGTERM, &sa, &gPreviousTerm);
    // A signal that was ignored stays ignored.
    if (gPreviousInt.sa_handler == SIG_IGN) sigaction(SIGINT, &gPreviousInt, nullptr);
    if (gPreviousTerm.sa_handler == SIG_IGN) sigaction(SIGTERM, &gPreviousTerm, nullptr);
  });
}

}  // namespace plat
