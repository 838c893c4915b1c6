#include "tests/compat/converted_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace upgrade::compat {

const std::vector<std::string> REAL_FILES = {"ACG.DB2",     "TENANT.DB2",  "STATEMNT.DB2", "SAMFILE.DB2",
                                             "STORIES.DB2", "EMPBAK1.DB2", "JOINPAY3.DB2"};

std::filesystem::path real_data_dir() { return UPGRADE_REAL_DATA_DIR; }

bool have_real_data() {
  for (const auto& name : REAL_FILES) {
    if (!std::filesystem::is_regular_file(real_data_dir() / name)) return false;
  }
  return true;
}

std::filesystem::path sample_file() { return std::filesystem::path(UPGRADE_SOURCE_DIR) / "examples" / "CUSTOMERS.DB2"; }

std::filesystem::path source_of(const std::string& name) {
  return name == sample_file().filename() ? sample_file() : real_data_dir() / name;
}

std::string output_name_of(const std::string& name) { return name.substr(0, name.rfind('.')) + ".DBF"; }

ProgramRun convert_copy(const std::string& name, const TempDir& dir) {
  // The real files lie in a read-only folder, and the output goes beside the
  // input.
  std::filesystem::copy_file(source_of(name), dir.path() / name);
  std::filesystem::permissions(dir.path() / name, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return run_upgrade_en(dir.path(), name);
}


namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProgramRun run_upgrade_en(const std::filesystem::path& dir, const std::string& name) {
  const auto out_path = dir / ".stdout";
  const auto err_path = dir / ".stderr";
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Only async-signal-safe calls from here to exec.
    ::setsid();
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execl(UPGRADE_EN_PROGRAM, UPGRADE_EN_PROGRAM, name.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out_path), slurp(err_path)};
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return run;
}

}  // namespace upgrade::compat
