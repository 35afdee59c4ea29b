// A file being written that either appears whole or not at all.
//
// `Open` looks at what the path names today:
// - nothing, or a regular file: the bytes go to a temporary file in the same folder
//   (unnamed where the file system allows it, else a hidden name that is removed again
//   when the process is interrupted by SIGINT or SIGTERM); `Commit` flushes it to disk
//   and renames it over the path, so readers see the old file or the new one, never a
//   mix. A replaced file's permission bits are kept, except set-user-ID, set-group-ID
//   and sticky; its owner and group are kept where the process may set them.
// - a symbolic link: it is followed (also when dangling) and its final target is
//   written as above; the link itself stays.
// - a character device or a FIFO: written straight through (there is nothing to
//   replace atomically).
// - a folder, a socket or a block device: refused.
// Until `Commit` succeeds nothing at the path has changed (except for the devices and
// FIFOs written straight through); an object destroyed without `Commit` removes its
// temporary file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <streambuf>
#include <string>

namespace plat {

class TOutputFile {
 public:
  enum class TKind { None, Temporary, Direct };

  TOutputFile() = default;
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // False with a message in `error` ("cannot create a file in FOLDER: Permission
  // denied") when the path cannot be written.
  bool Open(const std::string& path, std::string& error);
  // Writes straight to an open descriptor (standard output), named `name` in messages;
  // the descriptor stays open.
  void OpenDescriptor(int fd, const std::string& name);
  // The stream buffer the content goes through (valid after a successful Open).
  std::streambuf& Buffer();
  // Flushes, syncs and puts the file in place; false with a message in `error`.
  bool Commit(std::string& error);
  // Drops whatever was written (a temporary file disappears).
  void Abort();

  TKind Kind() const { return FKind; }
  // True while the temporary file has no name in the folder.
  bool Unnamed() const { return FUnnamed; }
  // Off: temporary files always get a name, as on file systems without unnamed files
  // (for tests of that path).
  static void AllowUnnamedTemporaryFiles(bool allow);
  // The file that is finally written (the symlink's target for a link).
  const std::string& TargetPath() const { return FTarget; }

 private:
  class TBuffer;
  bool OpenTemporary(mode_t mode, const struct stat* replaced, std::string& error);
  bool LinkIntoPlace(std::string& error);

  TKind FKind = TKind::None;
  int FFd = -1;
  bool FUnnamed = false;
  bool FOwnsFd = true;
  std::string FTarget;
  std::string FTempPath;  // the named temporary file, when not unnamed
  int FSlot = -1;         // its slot in the interrupt clean-up table
  TBuffer* FBuffer = nullptr;
};

// Installs (once) SIGINT and SIGTERM handlers that remove the named temporary files of
// the open TOutputFile objects and then let the signal do what it did before. Called
// by TOutputFile when it needs a named temporary file.
void InstallOutputCleanupHandlers();

}  // namespace plat
