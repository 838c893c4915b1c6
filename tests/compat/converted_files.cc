#include "tests/compat/converted_files.h"

namespace upgrade::compat {

const std::vector<std::string> REAL_FILES = {"ACG.DB2",     "TENANT.DB2",  "STATEMNT.DB2", "SAMFILE.DB2",
                                             "STORIES.DB2", "EMPBAK1.DB2", "JOINPAY3.DB2"};

std::filesystem::path real_data_dir() { return UPGRADE_REAL_DATA_DIR; }

std::filesystem::path sample_file() {
  return std::filesystem::path(UPGRADE_SOURCE_DIR) / "examples" / "CUSTOMERS.DB2";
}

std::filesystem::path source_of(const std::string& name) {
  return name == sample_file().filename() ? sample_file() : real_data_dir() / name;
}

std::string output_name_of(const std::string& name) { return name.substr(0, name.rfind('.')) + ".DBF"; }

DetachedRun convert_copy(const std::string& name, const TempDir& dir) {
  // The output goes beside the input, and the checkout stays as it is.
  std::filesystem::copy_file(source_of(name), dir.path() / name);
  std::filesystem::permissions(dir.path() / name,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return run_upgrade_en(dir.path(), name);
}

DetachedRun run_upgrade_en(const std::filesystem::path& dir, const std::string& name) {
  return testing::run_detached(dir, {UPGRADE_EN_PROGRAM, name});
}

DetachedRun run_upgrade_en_through_a_pipe(const std::filesystem::path& dir, const std::string& name,
                                          const std::string& output) {
  return testing::run_detached(
      dir, {"/bin/sh", "-c", "cat \"$1\" | \"$0\" -t . /dev/stdin && mv STDIN.DBF \"$2\"", UPGRADE_EN_PROGRAM,
            name, output});
}

DetachedRun run_upgrade_en(const std::filesystem::path& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{UPGRADE_EN_PROGRAM};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return testing::run_detached(dir, command);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::vector<std::string> copied_rows(const std::string& output) {
  std::vector<std::string> rows;
  bool inside = false;
  for (const std::string& line : lines_of(output)) {
    if (line.rfind("\\COPY ", 0) == 0) {
      inside = true;
    } else if (line == "\\.") {
      inside = false;
    } else if (inside) {
      rows.push_back(line);
    }
  }
  return rows;
}

}  // namespace upgrade::compat
