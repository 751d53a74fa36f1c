/*
 * Builds files, folders and links in a scratch directory and checks the reason given for why each
 * path cannot be opened. The same kind of path is tried for reading and for writing where the
 * purpose could matter. The permission cases come last, since they depend on the user who runs the
 * test.
 */
#include "util/open_failure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

// Each reason against the files it describes, made in a scratch directory.
TEST(OpenFailure, NamesTheSystemsReasonForEachKindOfPath) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path("runs"));
  { std::ofstream(scratch.path("spec.inp")) << "x\n"; }
  // Relative link targets are resolved from the link's own folder, so the two links point at each
  // other and following either does not end.
  fs::create_symlink("loop_b", scratch.path("loop_a"));
  fs::create_symlink("loop_a", scratch.path("loop_b"));
  struct Case {
    const char* what;
    std::string path;
    OpenPurpose purpose;
    std::string reason;
  };
  // A missing folder is named in preference to the missing file inside it, for both purposes. When
  // a regular file stands where a folder is needed, that file is named.
  const Case cases[] = {
      {"a new file in a missing folder", scratch.path("no_such/x.out"), OpenPurpose::write,
       "no such folder " + scratch.path("no_such")},
      {"an input in a missing folder", scratch.path("no_such/x.inp"), OpenPurpose::read_existing,
       "no such folder " + scratch.path("no_such")},
      {"a missing input in a folder that exists", scratch.path("runs/x.inp"), OpenPurpose::read_existing,
       "no such file"},
      {"an input that is a folder", scratch.path("runs"), OpenPurpose::read_existing, "it is a folder"},
      {"an output that is a folder", scratch.path("runs"), OpenPurpose::write, "it is a folder"},
      {"a file taken for a folder", scratch.path("spec.inp/x.out"), OpenPurpose::write,
       scratch.path("spec.inp") + " is not a folder"},
      {"a loop of links", scratch.path("loop_a"), OpenPurpose::read_existing, "too many levels of symbolic links"},
      {"a device read as an input", "/dev/null", OpenPurpose::read_existing, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(open_failure_reason(c.path, c.purpose), c.reason);
  }
  EXPECT_EQ(open_failure_line(scratch.path("runs"), OpenPurpose::read_existing),
            " The file " + scratch.path("runs") + " cannot be opened: it is a folder.\n");

  // Permissions bind every user but the superuser.
  if (::geteuid() == 0) return;
  fs::create_directory(scratch.path("locked"));
  { std::ofstream(scratch.path("secret.inp")) << "x\n"; }
  // Without the write right no file can be created in the folder, so the reason names the folder;
  // secret.inp is itself barred, and its reason names none.
  fs::permissions(scratch.path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(scratch.path("secret.inp"), fs::perms::none);
  EXPECT_EQ(open_failure_reason(scratch.path("locked/x.out"), OpenPurpose::write),
            "permission denied (folder " + scratch.path("locked") + ")");
  EXPECT_EQ(open_failure_reason(scratch.path("secret.inp"), OpenPurpose::read_existing), "permission denied");
  // Gives the owner full rights again before scratch goes out of scope.
  fs::permissions(scratch.path("locked"), fs::perms::owner_all);
}

}  // namespace
